#pragma once
// The "帮助" menu's boxes: the guide and the about box, each beside the window
// (nothing waits on them), gone once closed.

class QWidget;

void ShowGuide(QWidget* window);
void ShowAbout(QWidget* window);
