/*
 * Check boxes that report each value change, labels that pass their caption on as an accessible
 * name, and a digits-only validator.
 */
#include "toolkit/controls.h"

#include <QRegularExpressionValidator>

namespace krellix {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (described_)
        described_->setAccessibleName(caption);
}

void Label::describe(QWidget* control)
{
    // Not owned: the control must outlive later setCaption calls.
    described_ = control;
    control->setAccessibleName(text());
}

void SetNumericOnly(QLineEdit* box)
{
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
}

} // namespace krellix
