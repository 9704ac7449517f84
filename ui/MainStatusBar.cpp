#include "MainStatusBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

// A one-line label that shows as much of its text as fits, then "…".
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> clicked;
    QSize minimumSizeHint() const override { return {0, LineHeight()}; }
    QSize sizeHint() const override { return {0, LineHeight()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn on the line's own baseline, unclipped, so that what sits below it
        // (the underscores of /dev/serial/by-id/usb-FTDI_FT232R_…) is never cut away.
        QPainter painter(this);
        const QRect area = contentsRect();
        const QFontMetrics fm = fontMetrics();
        const int baseline = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();
        painter.drawText(area.left(), baseline, fm.elidedText(text(), Qt::ElideRight, area.width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
        QLabel::mouseReleaseEvent(event);
    }

private:
    // A whole line of the font, whatever the text: the bar is measured while it is still empty.
    int LineHeight() const
    {
        const QMargins m = contentsMargins();
        return std::max(QLabel::sizeHint().height(), fontMetrics().height() + m.top() + m.bottom());
    }
};

class CountersLabel : public QLabel
{
public:
    explicit CountersLabel(MainStatusBar* bar) : QLabel(bar), bar(bar) {}

    // The counts change with every frame. The label keeps the widest size it has
    // needed, fixed, so that a new count repaints the label alone instead of
    // laying the whole bar out and painting it again. It is measured only when
    // the text takes another shape (a count gains a digit, the language changes),
    // with every digit its widest, so that no count is ever cut; `fit` sizes it
    // to the text anew.
    void ShowCounts(const QString& text, bool fit)
    {
        if (fit)
            widestDigit = QChar();
        QString shape = text;
        for (QChar& c : shape)
            if (c.isDigit())
                c = WidestDigit();
        if (fit || shape != measuredShape) {
            measuredShape = shape;
            setText(shape);
            const QSize needed = sizeHint();
            const QSize size = fit ? needed : QSize(std::max(minimumWidth(), needed.width()), needed.height());
            if (size != minimumSize() || size != maximumSize())
                setFixedSize(size);
        }
        setText(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            emit bar->CountersClicked();
    }

private:
    QChar WidestDigit()
    {
        if (widestDigit.isNull()) {
            const QFontMetrics fm = fontMetrics();
            widestDigit = QLatin1Char('0');
            for (char d = '1'; d <= '9'; ++d)
                if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widestDigit))
                    widestDigit = QLatin1Char(d);
        }
        return widestDigit;
    }

    MainStatusBar* bar;
    QChar widestDigit;
    QString measuredShape;
};

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("mainStatusBar"));
    setSizeGripEnabled(false);

    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(4, 1, 4, 2);
    grid->setVerticalSpacing(0);
    notice = new ElidedLabel(rows);
    notice->setObjectName(QStringLiteral("statusNotice"));
    notice->clicked = [this] { NoticeClicked(); };
    line = new QLabel(rows);
    line->setObjectName(QStringLiteral("statusLine"));
    counters = new CountersLabel(this);
    counters->setObjectName(QStringLiteral("statusCounters"));
    counters->setParent(rows);
    counters->setCursor(Qt::PointingHandCursor);
    counters->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(notice, 0, 0, 1, 2);
    grid->addWidget(line, 1, 0);
    grid->addWidget(counters, 1, 1);
    grid->setColumnStretch(0, 1);
    addWidget(rows, 1);

    SetLine(ClosedText());
    SetCounts({});
    SetTexts();
}

void MainStatusBar::SetTexts()
{
    counters->setToolTip(tr("自打开串口以来：发送的帧、接受的应答、丢弃的帧（CRC 错误或太短）、"
                            "异常应答、无应答的请求。单击清零。"));
}

void MainStatusBar::SetPortProblem(const QString& text)
{
    portProblem = text;
    passing.clear();
    ShowNotice();
}

void MainStatusBar::SetHint(const QString& text)
{
    hint = text;
    if (!text.isEmpty())
        passing.clear();
    ShowNotice();
}

void MainStatusBar::SetSurvey(const QString& text)
{
    survey = text;
    ShowNotice();
}

void MainStatusBar::SetPassing(const QString& text)
{
    passing = text;
    ShowNotice();
}

void MainStatusBar::SetSettingsProblem(const QString& why)
{
    settingsProblem = why;
    ShowNotice();
}

QString MainStatusBar::SettingsProblemText(const QString& why)
{
    return tr("记录只在本地排队，直到设置文件修好：%1").arg(why);
}

void MainStatusBar::NoticeClicked()
{
    if (!ShowsSettingsProblem())
        return;
    settingsProblem.clear();
    ShowNotice();
}

QString MainStatusBar::Notice() const { return notice->text(); }

void MainStatusBar::ShowNotice()
{
    // The most pressing first: what was just done, why the port is not working, then the list.
    // A settings file that cannot be read is told before all of them but why the port does
    // not work, so that neither the survey nor a passing message hides it before it is seen.
    const bool settings = ShowsSettingsProblem();
    const QString text = settings                 ? SettingsProblemText(settingsProblem)
                         : !passing.isEmpty()     ? passing
                         : !portProblem.isEmpty() ? portProblem
                         : !hint.isEmpty()        ? hint
                                                  : survey;
    notice->setText(text);
    notice->setToolTip(settings ? text + u'\n' + tr("单击此处表示已看到。") : text);
    notice->setCursor(settings ? Qt::PointingHandCursor : Qt::ArrowCursor);
    notice->update();
}

void MainStatusBar::SetLine(const QString& text)
{
    lineClosed = text == ClosedText();
    line->setText(text);
}
QString MainStatusBar::Line() const { return line->text(); }

void MainStatusBar::SetCounts(const LineCounts& counts)
{
    shownCounts = counts;
    counters->ShowCounts(CountsTextOf(counts), false);
}

void MainStatusBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        SetTexts();
        counters->ShowCounts(CountsTextOf(shownCounts), true);
        if (lineClosed)
            line->setText(ClosedText());
        if (!hint.isEmpty())
            SetHint(NoReplyHint());
        ShowNotice();
    }
    QStatusBar::changeEvent(event);
}
QString MainStatusBar::CountsText() const { return counters->text(); }

QString MainStatusBar::LineText(const QString& portName, const QString& device, int32_t baudrate, int dataBits,
                                int parityIndex, int stopBitIndex)
{
    static const char parity[] = {'N', 'O', 'E'};
    const QChar p = QLatin1Char(parityIndex >= 0 && parityIndex < 3 ? parity[parityIndex] : '?');
    const QString shape = QStringLiteral("%1 %2%3%4").arg(baudrate).arg(dataBits).arg(p).arg(stopBitIndex == 1 ? 2 : 1);
    if (device.isEmpty())
        return portName + QLatin1Char(' ') + shape;
    return QStringLiteral("%1 → %2 %3").arg(portName, device, shape);
}

QString MainStatusBar::ClosedText() { return tr("串口已关闭"); }

QString MainStatusBar::CountsTextOf(const LineCounts& c)
{
    return tr("发送 %1  应答 %2  丢弃 %3  异常 %4  无应答 %5")
        .arg(c.sent)
        .arg(c.accepted)
        .arg(c.dropped)
        .arg(c.exceptions)
        .arg(c.noReply);
}

QString MainStatusBar::NoReplyHint()
{
    return tr("没有应答：请核对模块的波特率、校验、停止位和站地址是否与面板一致；"
              "用站地址 0 的按钮时，线上只能接一个模块。");
}
