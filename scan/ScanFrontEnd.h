#pragma once

#include "scan/MapLines.h"

#include <string>
#include <vector>

namespace velmo {

// What a window supplies to run the map object scanner: the three lists it
// owns and the operations the scanner calls at its fixed points.
//
// The scanner reads the line list only after a scan's start step (the loading
// dialog loads the map there), appends to and removes from the two name lists
// and never empties any list: the front end empties them before a scan.
// A step may throw (a Failure); the scan ends there and the failure reaches
// the caller of ScanMap.
class ScanFrontEnd {
public:
    virtual ~ScanFrontEnd() = default;

    // The map's lines, one entry per line of the file.
    virtual MapLines& LineList() = 0;
    // Trigger names, in the order the scanner leaves them.
    virtual std::vector<std::string>& TriggerList() = 0;
    // AI names, in the order the scanner leaves them.
    virtual std::vector<std::string>& AiList() = 0;

    // Processes all pending window messages and returns. The scanner calls it
    // after each scan, pass and clean-up, and in between about every 10 ms of
    // work so that the front end's progress display keeps repainting.
    virtual void PumpMessages() = 0;

    // First step of the trigger scan, before the line list is read.
    virtual void TriggerScanStart() {}
    // Last step of the trigger scan.
    virtual void TriggerListReady() {}
    // First step of the AI scan, before the line list is read again.
    virtual void AiScanStart() {}
    // Last step of the AI scan.
    virtual void AiListReady() {}
    // Last step of ScanMap.
    virtual void ClosingStep() {}
};

} // namespace velmo
