#pragma once
// A scroll bar that paints again only what a change of its range or value
// changes: the handle's old and new places when the handle moved, the arrows
// when the value reaches or leaves an end, nothing when it looks as it was last
// painted (a long log that grows by a line keeps its handle at the bottom, at
// its least length). Everything else (size, hover, presses, enabling, style)
// repaints it whole, as any scroll bar.
//
// A change made in steps (the range grows, then the value follows it to the
// end) is held and compared once, so that a step in between, which nobody
// sees, paints nothing.

#include <QRect>
#include <QScrollBar>
#include <QStyle>

class LeanScrollBar final : public QScrollBar
{
    Q_OBJECT
public:
    explicit LeanScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // While one lives, changes of range and value wait; at its end the bar paints
    // again what differs from its last paint.
    class Batch
    {
    public:
        explicit Batch(LeanScrollBar* bar);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        LeanScrollBar* bar;
    };

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint of the bar depends on, with the range and the value.
    struct Look
    {
        QRect handle;
        QSize size;
        QStyle::State state;
        QStyle::SubControls active;
        bool atMinimum = false, atMaximum = false, empty = false;
    };
    Look CurrentLook() const;
    // Asks for a paint of what differs from the last paint.
    void UpdateChanged();
    QRect SubControl(QStyle::SubControl control) const;

    Look shown; // as last painted
    bool painted = false;
    int held = 0;         // batches alive
    bool pending = false; // a held change waits
};
