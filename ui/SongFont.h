#pragma once
// "宋体" at a given size and weight. Where SimSun is not installed, another CJK
// font takes its place: a Song-style one with compact metrics first, so that the
// 25-pixel text boxes still show their digits whole.

#include <QFont>
#include <QStringList>

// The families asked for, in order of preference.
const QStringList& SongFamilies();

QFont SongFont(double pointSize, bool bold = false);
