#pragma once
// The NAME=VALUE words of `write`, checked against the register map's ranges
// (the window's) before anything is sent, and put in the order that never
// strands the module: offsets and B values, then the station, then the line
// settings (stop bits, parity, and the rate last).

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct ValueWrite
{
    QString name;     // "offset1" ...
    uint16_t address; // the register
    int value;        // the register value as written (offsets in 0.01 degree, B values signed)
    bool movesLine;   // rate, parity or stop bits: the module answers at other settings afterwards
};

// The writes, or none with one English sentence naming the word and its range.
std::optional<QList<ValueWrite>> ParseWriteWords(const QStringList& words, QString& error);

// The names write takes, for the usage text.
QStringList WriteNames();
