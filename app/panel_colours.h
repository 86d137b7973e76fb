// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the register's case and of the program's dialogs.
#pragma once

#include <QColor>

namespace ferli::colours {

// The variables are inline, so the sources that include this header share one object for each
// colour.
inline const QColor kDialogBackground{50, 47, 76};
inline const QColor kDialogText{121, 209, 231};
inline const QColor kCaseEdge{212, 209, 200};
inline const QColor kCaseLine{240, 240, 240};
inline const QColor kKeyFieldPen{55, 120, 131};
inline const QColor kDisplayGreen{102, 153, 102};

// Article and number keys have a dark text colour of their own; the darker function and price
// faces share kLightKeyText.
inline const QColor kArticleKey{244, 168, 164};
inline const QColor kArticleKeyText{64, 20, 24};
inline const QColor kFunctionKey{24, 92, 98};
inline const QColor kPriceKey{196, 44, 44};
inline const QColor kNumberKey{168, 210, 238};
inline const QColor kNumberKeyText{16, 40, 64};
inline const QColor kLightKeyText{245, 245, 240};

}  // namespace ferli::colours
