#pragma once

class QWidget;

// A disabled text box drawn greyed: the button-face background instead of its own colour, and
// its text in a grey halfway to the normal text, dark enough to stay readable.
void KeepReadableWhenDisabled(QWidget& box);
