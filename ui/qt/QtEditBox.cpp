/*
 * Puts a read-only field with no keyboard focus at its layout place, in the component's font, on
 * the parent's button colour.
 */
#include "ui/qt/QtControls.h"

namespace ui::qt {

QtEditBox::QtEditBox(QWidget* parent, const wizard::layout::Component& c)
    : edit_(new QLineEdit(parent)) {
  Place(edit_, c);
  edit_->setReadOnly(true);
  edit_->setFocusPolicy(Qt::NoFocus);
  edit_->setFont(FontOf(c));
  QPalette palette = edit_->palette();
  // Base is the field's background; the parent's Button colour makes it look like the window's
  // button face.
  palette.setColor(QPalette::Base, parent->palette().color(QPalette::Button));
  edit_->setPalette(palette);
}

void QtEditBox::SetText(const std::string& text) {
  edit_->setText(ToQt(text));
}

void QtEditBox::SetAccessibleName(const std::string& name) {
  edit_->setAccessibleName(ToQt(name));
}

}  // namespace ui::qt
