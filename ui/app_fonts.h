#pragma once

#include <QFont>
#include <QString>

// The faces the forms were designed with; Debian lacks them, so close free faces stand in.
void LoadApplicationFonts();

// A face at a pixel height, or the nearest installed face when it is missing.
QFont FormFont(const QString& face, int pixelHeight, bool bold = false);
