#pragma once
// A frame with its caption on the top border line, drawn in the frame's own font
// and weight. Children are placed relative to the frame's top-left corner, so a
// control at top 0 sits on the border line above the caption's height.

#include <QGroupBox>

class CaptionFrame final : public QGroupBox
{
    Q_OBJECT
public:
    explicit CaptionFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
