#pragma once

#include "scan/MapLines.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
namespace velmo {
class MapRoad;
struct PairMap;
} // namespace velmo

// The map loading and generation dialog that ends the wizard: it scans the
// chosen map with a marker per step, generates the skeleton AI script when
// asked to, and at OK hands the names to the main window and saves the new
// pair beside the map.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QCheckBox* CheckBox1 = nullptr; // trigger step marker
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // AI step marker
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBox3 = nullptr; // generation marker
    QLabel* Label3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QTimer* Timer1 = nullptr;

    // Working storage of the scan: the map's lines and the names found.
    velmo::MapLines Memo1;
    std::vector<std::string> ListBox1; // trigger names
    std::vector<std::string> ListBox2; // AI names
    // The map with its entities, read after the scan; the main window's
    // workspace takes it at OK with the names.
    std::shared_ptr<const velmo::PairMap> Map;

public slots:
    void FormShow();
    void Timer1Timer();
    void GenerateScript();
    void Button1Click();
    // The dialog has no close box and leaves only through OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class LoadingFrontEnd;
    // The dialog's steps at the scanner's fixed points.
    void triggerScanStart();
    void aiScanStart();
    void closingStep();
    // Gives the names to the main window's lists and context menu.
    void handNamesToMainWindow();

    bool scanning_ = false;  // the tick's sequence runs
    bool okRunning_ = false; // OK runs
    // The map read at the scan's start, whose entities are read once the
    // scan has ended.
    std::unique_ptr<velmo::MapRoad> mapRoad_;
};
