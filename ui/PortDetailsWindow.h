#pragma once
// "串口详情": every serial device the system reports or the port map names, with
// its COM number, names, USB identity and whether it opens (and why not), and a
// button that copies it all for a support request. Not modal: it stays open
// beside the main window and shows what it was last given.

#include "PortSurvey.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

class PortDetailsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PortDetailsWindow(QWidget* parent = nullptr);

    void ShowSurvey(const QList<SurveyedPort>& survey);
    QString Text() const { return text; }

    QTableWidget* table = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* copyButton = nullptr;

signals:
    void RefreshRequested();

private:
    void Copy();
    QString text;
};
