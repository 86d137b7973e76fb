// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_face_button.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "panel_colours.h"

namespace ferli {

namespace {

// The switch has no default label, so a compiler that checks enum switches can report a kind added
// later. The last return covers a value outside the listed ones.
QColor FaceColour(KeyFaceKind kind) {
  switch (kind) {
    case KeyFaceKind::Article: return colours::kArticleKey;
    case KeyFaceKind::Function: return colours::kFunctionKey;
    case KeyFaceKind::Price: return colours::kPriceKey;
    case KeyFaceKind::Number: return colours::kNumberKey;
  }
  return colours::kArticleKey;
}

QColor TextColour(KeyFaceKind kind) {
  switch (kind) {
    case KeyFaceKind::Article: return colours::kArticleKeyText;
    case KeyFaceKind::Number: return colours::kNumberKeyText;
    // Both faces are dark, (24, 92, 98) and (196, 44, 44), so they share one light text colour.
    case KeyFaceKind::Function:
    case KeyFaceKind::Price: return colours::kLightKeyText;
  }
  return colours::kArticleKeyText;
}

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Words stand on the small faces as tall as they can: a word too wide is
// drawn narrower, down to kNarrowest of its width, and only beyond that
// smaller.
constexpr qreal kNarrowest = 0.58;

// The two values belong together: the font is set to pixelSize, and the painter must also be
// scaled across by widthScale, which lies between kNarrowest and 1.
struct WordFit {
  int pixelSize;
  qreal widthScale;
};

// The width of the widest line in font. Faces of the same size share their
// words (every function key fits "Storno"), and a repaint measures nothing
// again. Faces are also painted ahead on another thread.
qreal WidestLine(const QFont& font, const QStringList& lines) {
  static QMutex guard;
  static QHash<QString, qreal> known;
  const QString key = font.key() + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
  {
    const QMutexLocker lock(&guard);
    if (const auto found = known.constFind(key); found != known.constEnd()) return *found;
  }
  qreal widest = 0;
  for (const QString& line : lines) widest = qMax(widest, QFontMetricsF(font).horizontalAdvance(line));
  const QMutexLocker lock(&guard);
  known.insert(key, widest);
  return widest;
}

WordFit FitWords(QFont font, const QStringList& lines, const QSizeF& box, qreal lineHeight) {
  WordFit fit{qMax(4, static_cast<int>(lineHeight)), 1.0};
  font.setPixelSize(fit.pixelSize);
  const qreal widest = WidestLine(font, lines);
  if (widest <= box.width()) return fit;
  fit.widthScale = box.width() / widest;
  if (fit.widthScale < kNarrowest) {
    fit.pixelSize = qMax(4, static_cast<int>(fit.pixelSize * fit.widthScale / kNarrowest));
    fit.widthScale = kNarrowest;
  }
  return fit;
}

}  // namespace

KeyFaceButton::KeyFaceButton(const KeyButton& key, QWidget* parent) : QAbstractButton(parent), key_(key) {
  setObjectName(QStringLiteral("key%1").arg(key.id));
  // A click on a key leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QString::fromStdString(KeyToolTip(key)));
  setAccessibleName(Text(key.face));
  setAccessibleDescription(toolTip());
  connect(this, &QAbstractButton::pressed, this, [this] { Q_EMIT keyPressed(key_.id); });
}

PreparedPictures::Job KeyFaceButton::PaintJob() const {
  return PreparedPictures::JobFor(
      key_.id, *this, [key = &key_](QPainter& painter, const QSize& size) { PaintKey(painter, size, *key, false); });
}

void KeyFaceButton::PaintAhead(std::shared_ptr<PreparedPictures> pictures) { prepared_ = std::move(pictures); }

void KeyFaceButton::paintEvent(QPaintEvent*) {
  // A key held down shows its pressed face, which is not painted ahead.
  if (isDown()) prepared_.reset();
  if (PreparedPictures::PaintTaken(prepared_, key_.id, *this)) return;
  QPainter painter(this);
  PaintKey(painter, size(), key_, isDown());
}

void KeyFaceButton::PaintKey(QPainter& painter, const QSize& size, const KeyButton& key, bool down) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = bounds.width() * 0.18;
  const qreal depth = qMax<qreal>(1.0, bounds.height() * 0.08);

  // The key's skirt: a darker rim below the face; pressed, the face sinks
  // onto it.
  const QColor face = FaceColour(key.kind);
  painter.setPen(Qt::NoPen);
  painter.setBrush(face.darker(down ? 170 : 150));
  painter.drawRoundedRect(bounds, radius, radius);
  const QRectF top = down ? bounds.adjusted(depth * 0.6, depth, -depth * 0.6, -depth * 0.2)
                          : bounds.adjusted(depth * 0.4, depth * 0.2, -depth * 0.4, -depth * 1.4);
  QLinearGradient shine(top.topLeft(), top.bottomLeft());
  shine.setColorAt(0, down ? face.darker(115) : face.lighter(118));
  shine.setColorAt(1, down ? face.darker(105) : face);
  painter.setBrush(shine);
  painter.setPen(QPen(face.darker(down ? 190 : 160), qMax<qreal>(0.8, bounds.width() / 30)));
  painter.drawRoundedRect(top, radius * 0.8, radius * 0.8);
  PaintFace(painter, top, key);
}

void KeyFaceButton::PaintFace(QPainter& painter, const QRectF& face, const KeyButton& key) {
  painter.setPen(TextColour(key.kind));
  QFont font = painter.font();
  font.setBold(true);
  const QString text = Text(key.face);
  const QRectF inner =
      face.adjusted(face.width() * 0.04, face.height() * 0.06, -face.width() * 0.04, -face.height() * 0.06);
  // "Preis 1" stands on two lines, the other words on one.
  const QStringList lines = text.startsWith(QStringLiteral("Preis")) ? text.split(' ') : QStringList{text};
  if (text.size() > 1) {
    // The function keys share the size at which their longest word fits, so
    // their faces match.
    const QStringList fitted = key.kind == KeyFaceKind::Function ? QStringList{QStringLiteral("Storno")} : lines;
    const qreal lineHeight = inner.height() * (lines.size() > 1 ? 0.46 : 0.52);
    const WordFit fit = FitWords(font, fitted, inner.size(), lineHeight);
    font.setPixelSize(fit.pixelSize);
    painter.setFont(font);
    painter.save();
    painter.translate(inner.center());
    painter.scale(fit.widthScale, 1.0);
    const QRectF box(-inner.width() / (2 * fit.widthScale), -inner.height() / 2, inner.width() / fit.widthScale,
                     inner.height());
    painter.drawText(box, Qt::AlignCenter, lines.join('\n'));
    painter.restore();
    return;
  }
  font.setPixelSize(qMax(4, static_cast<int>(inner.height() * 0.78)));
  painter.setFont(font);
  if (key.symbol.empty()) {
    painter.drawText(inner, Qt::AlignCenter, lines.join('\n'));
    return;
  }
  // The big letter left of centre, its text symbol small at the top right.
  painter.drawText(inner.adjusted(0, inner.height() * 0.12, -inner.width() * 0.25, 0), Qt::AlignCenter, text);
  QFont small = font;
  small.setBold(false);
  small.setPixelSize(qMax(4, static_cast<int>(inner.height() * 0.42)));
  painter.setFont(small);
  painter.drawText(inner, Qt::AlignTop | Qt::AlignRight, Text(key.symbol));
}

}  // namespace ferli
