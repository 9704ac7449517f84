#pragma once
// Which registers the words of `read` stand for, and their values as the window
// shows them: decoded by the window's own reply decoder, in English where the
// window's text is a Chinese word ("错误" -> "error").

#include "Output.h"
#include "RegisterMap.h"

#include <QMap>
#include <QStringList>
#include <optional>

// The words `read` takes, in the order `all` prints them.
QStringList ReadWords();
// The registers of the words (in that order, each once); none with an error
// sentence for a word that names nothing.
std::optional<QList<const RegisterInfo*>> RegistersOfWords(const QStringList& words, bool hundredths, QString& error);

// The name a register goes by in the output ("temp1" in both temperature modes; ValueNames.h).
QString OutputName(const RegisterInfo& info);

// The records' fields for the registers, from the values read. In 0.01 degree
// mode two temperatures read together also get the window's red band as a flag
// ("temp1-alarm": outside 24.95 to 25.05).
OutputRecord DecodeRegisters(const QList<const RegisterInfo*>& registers, const QMap<uint16_t, uint16_t>& values,
                             bool hundredths);

// The same fields whatever was read, so that a CSV keeps its columns and a JSON
// object its keys: a value not in read is empty, and null in JSON.
OutputRecord FixedRecord(const QList<const RegisterInfo*>& registers, const QMap<uint16_t, uint16_t>& read,
                         bool hundredths);

// One register's shown text, or none when the window would show nothing.
std::optional<QString> ShownText(const RegisterInfo& info, uint16_t bits, bool hundredths);
