/*
 * Guards writes to station 0 with a yes-or-no question whose answer is remembered per opening of
 * the port.
 */
#include "AloneOnLine.h"

#include "FieldEncoding.h"
#include "Prompt.h"

bool ReachesEveryModule(const QString& stationText) { return AddressPair(stationText) == QLatin1String("00"); }

AloneOnLineQuestion::AloneOnLineQuestion(Prompt* prompt, std::function<uint32_t()> openings)
    : prompt(prompt), openings(std::move(openings))
{}

bool AloneOnLineQuestion::Alone()
{
    // Without a counter the opening is always 0, so the first answer is kept for good.
    const uint32_t opening = openings ? openings() : 0;
    if (answer && answeredOn == opening)
        return *answer;
    // A no is remembered like a yes; with no prompt the answer is no.
    answer = prompt && prompt->Ask(QuestionText(), kAppTitle);
    answeredOn = opening;
    return *answer;
}

QString AloneOnLineQuestion::QuestionText() { return tr("站号 0 会到达线上的每个模块。这个模块是线上唯一的模块吗？"); }

QString NotAloneText()
{
    return QCoreApplication::translate("AloneOnLineQuestion",
                                       "未发送：站号 0 会写入线上的每个模块。请在主窗口的“地址”中输入这个模块的站号。");
}

bool MayWriteAt(const QString& stationText, const std::function<bool()>& aloneOnLine)
{
    // Any other station passes without the question being asked.
    return !ReachesEveryModule(stationText) || (aloneOnLine && aloneOnLine());
}
