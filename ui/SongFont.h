#pragma once
// "宋体" at a given size and weight. Where SimSun is not installed, another CJK
// font takes its place: a Song-style one with compact metrics first, so that the
// 25-pixel text boxes still show their digits whole.
//
// The English window asks for a Latin serif face first: the Song stand-ins draw
// their Latin letters so that "l" reads as "1" ("Read a11"). The Song faces stay
// behind it for what a Latin face lacks (℃, Ω).

#include <QFont>
#include <QStringList>

enum class Language;

// The families asked for, in order of preference.
const QStringList& SongFamilies();
const QStringList& FamiliesFor(Language language);

QFont SongFont(double pointSize, bool bold = false);
// The face of the window's texts in that language: SongFont in Chinese.
QFont WindowFont(Language language, double pointSize, bool bold = false);
// The same, in the language the program shows now.
QFont WindowFont(double pointSize, bool bold = false);
