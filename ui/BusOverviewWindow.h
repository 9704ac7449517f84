#pragma once
// "模块总览": the modules on the open line. A sweep of station addresses (1 to
// 247, or the range given) at the panel's line settings, through the main
// window's request cycle behind the buttons' requests, with progress and
// cancel; a list of every module found (station, ID, CH1, CH2, its own line
// settings, its reply time) whose temperatures are read again on the chosen
// interval while the window is open. A click on a module types its station into
// "地址", so the described buttons talk to it; up to eight modules selected can
// be followed in the live trend.
//
// Its controls are made and laid out by BuildBusOverviewForm (BusOverviewForm.h)
// and kept to itself; the tests and the screenshot programs find them by object
// name.

#include "BusModules.h"
#include "BusOverviewForm.h"
#include "BusSweep.h"
#include "ToolSources.h"

#include <QWidget>
#include <functional>
#include <memory>

class BusOverviewWindow : public QWidget
{
    Q_OBJECT
public:
    // Reads the line's shape and types a chosen station through the sources; the
    // sweep sends and hears the line through the sources' request line.
    explicit BusOverviewWindow(const ToolSources& sources, QWidget* parent = nullptr);
    ~BusOverviewWindow() override;

    BusSweep& Sweep() { return *sweep; }
    const BusModules& Modules() const { return modules; }

    // The stations of the modules selected, in the list's order.
    QList<int> SelectedStations() const;

signals:
    // The operator asks the live trend to follow these modules.
    void FollowInTrend(const QList<int>& stations);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void StartSweep();
    void ShowModules();
    void ShowNotes();
    void ShowLine();
    void OnEnded(BusSweep::End end);
    void OnStateChanged(BusSweep::State state);
    void OnCellClicked(int row);
    void ApplyRefresh();
    void ShowFollowChoice();
    // The texts that follow the window's state, in the current language.
    void ShowTexts();
    // The status line, written again in a new language.
    void SetStatus(std::function<QString()> text);

    std::function<LineShape()> lineShape;
    std::function<void(const QString&)> setStation;
    BusModules modules;
    std::unique_ptr<BusSweep> sweep;
    std::optional<BusSweep::End> lastEnd;
    std::function<QString()> statusText;
    // A refresh the line cut off: the status it said before, shown again once the
    // refresh reads a module again (the port opened again, the search over).
    std::function<QString()> beforeRefreshCut;
    bool refreshRoundEnded = false; // the last round that ended was a refresh
    BusSweep::State shownState = BusSweep::State::Idle;
    BusOverviewForm form;
};
