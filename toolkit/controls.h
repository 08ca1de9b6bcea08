#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "toolkit/twips.h"

namespace krellix {

// A two-state check box whose Click runs whenever its value changes, by the user or by code.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    int Value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value == 1); }

signals:
    void Click();
};

// A label that names a caption-less check box for screen readers and keeps that name when its
// caption changes.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr) : QLabel(parent) {}
    void setCaption(const QString& caption);
    void describe(QWidget* control);

private:
    QWidget* described_ = nullptr;
};

// From now on the box takes only digits typed by the user.
void SetNumericOnly(QLineEdit* box);

} // namespace krellix
