#pragma once
// Station 0 reaches every module on the line (Modbus broadcast): before a tool
// writes there, the operator says whether the module is alone on the line. The
// answer holds for the port's opening it was given on; another opening may put
// another line behind the port, so the question comes again then.

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class Prompt;

// The station text is one that reaches every module ("0", "00").
bool ReachesEveryModule(const QString& stationText);

class AloneOnLineQuestion
{
    Q_DECLARE_TR_FUNCTIONS(AloneOnLineQuestion)
public:
    // openings counts the port's openings (cComm::Openings); unset: one opening for ever.
    AloneOnLineQuestion(Prompt* prompt, std::function<uint32_t()> openings);

    // The answer given for this opening, else the operator's.
    bool Alone();

    static QString QuestionText();

private:
    Prompt* prompt;
    std::function<uint32_t()> openings;
    std::optional<bool> answer;
    uint32_t answeredOn = 0;
};

// What a tool says when it sends nothing because the module is not alone.
QString NotAloneText();

// A write may go to the station: not station 0, or the module is alone on the line
// (asking through aloneOnLine; unset: never).
bool MayWriteAt(const QString& stationText, const std::function<bool()>& aloneOnLine);
