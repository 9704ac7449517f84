#pragma once
// The tool's working window: lays out every control of the floors below and
// holds the connection panel (load, unload, open, close).

#include "AutoSearchWindow.h"

class frmMain : public AutoSearchWindow
{
    Q_OBJECT
public:
    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    void Form_Load();
    void Form_Unload();
};
