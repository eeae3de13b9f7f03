/*
 * Forwards the wizard's range, position, look, visibility and accessible-name calls to a
 * QProgressBar made at its layout place; the bar starts hidden, ranged 0 to 100, without text and
 * segmented.
 */
#include "ui/qt/QtControls.h"

namespace ui::qt {

QtProgressBar::QtProgressBar(QWidget* parent, const wizard::layout::Component& c)
    : bar_(new QProgressBar(parent)) {
  Place(bar_, c);
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  bar_->setFocusPolicy(Qt::TabFocus);
  bar_->hide();
  // Applies the segmented style sheet at once, so the bar draws in blocks even if SetSmooth is
  // never called.
  SetSmooth(false);
}

void QtProgressBar::SetMinimum(int minimum) {
  bar_->setMinimum(minimum);
}

void QtProgressBar::SetMaximum(int maximum) {
  bar_->setMaximum(maximum);
}

int QtProgressBar::Maximum() const {
  return bar_->maximum();
}

void QtProgressBar::SetPosition(int position) {
  // Qt ignores a value outside the current range, so the previous position stays.
  bar_->setValue(position);
}

int QtProgressBar::Position() const {
  return bar_->value();
}

// Segmented: the bar fills in blocks, as a classic progress bar does.
void QtProgressBar::SetSmooth(bool smooth) {
  smooth_ = smooth;
  bar_->setProperty("smooth", smooth);
  bar_->setStyleSheet(
      smooth ? QString()
             : QStringLiteral("QProgressBar { border: 1px solid #8f8f8f; background: white; }"
                              "QProgressBar::chunk { background: #2a7fd4; width: 9px; "
                              "margin: 2px 1px; }"));
}

void QtProgressBar::SetVisible(bool visible) {
  bar_->setVisible(visible);
}

void QtProgressBar::SetAccessibleName(const std::string& name) {
  bar_->setAccessibleName(ToQt(name));
}

}  // namespace ui::qt
