#pragma once

#include "scan/ScanFrontEnd.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <string>
#include <vector>

// A front end that owns its three lists, records every step and pump it is
// given, and lets a test act inside any step.
class RecordingFrontEnd : public velmo::ScanFrontEnd {
public:
    velmo::MapLines lines;
    std::vector<std::string> triggers;
    std::vector<std::string> ais;
    // Step names in call order; pumps are recorded as "pump".
    std::vector<std::string> events;
    // Runs inside each step, after it is recorded.
    std::function<void(const std::string& step)> onStep;

    velmo::MapLines& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }

    void PumpMessages() override { events.push_back("pump"); }
    void TriggerScanStart() override { Record("TriggerScanStart"); }
    void TriggerListReady() override { Record("TriggerListReady"); }
    void AiScanStart() override { Record("AiScanStart"); }
    void AiListReady() override { Record("AiListReady"); }
    void ClosingStep() override { Record("ClosingStep"); }

    // The recorded steps without the pumps.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const std::string& event : events)
            if (event != "pump")
                steps.push_back(event);
        return steps;
    }

private:
    void Record(const std::string& step) {
        events.push_back(step);
        if (onStep)
            onStep(step);
    }
};

// Names as Qt Test compares and prints them, bytes unchanged.
inline QList<QByteArray> ToByteArrays(const std::vector<std::string>& names) {
    QList<QByteArray> list;
    for (const std::string& name : names)
        list.append(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    return list;
}

inline std::vector<std::string> ToStrings(const QList<QByteArray>& names) {
    std::vector<std::string> list;
    for (const QByteArray& name : names)
        list.emplace_back(name.constData(), static_cast<std::size_t>(name.size()));
    return list;
}

inline std::string ToString(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
