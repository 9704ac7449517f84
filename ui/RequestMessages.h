#pragma once
// The words of a refused button: the message box that the request catalogue's
// refusal stands for. The texts are the window's own (Chinese, as written) and go
// into the current language on their way to the screen, through the prompt
// (TranslatingPrompt, context "Messages").

#include "RequestCatalogue.h"

#include <QString>

// A list write without a selection: "请先选择" and a line break, after which the
// last recorded error text would follow; this program records none there, so it
// stays empty.
QString SelectionMessage();
// A field that does not encode: its frame and the accepted range.
QString EncodingErrorMessage(Field field);
QString RefusalText(const OperatorMessage& message);
