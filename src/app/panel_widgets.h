#pragma once
// The labels and buttons the main window's panels are made of: named as the window state and
// the style sheet know them.

#include <QLabel>
#include <QString>
#include <QToolButton>

// A label in a pixel size; a value label (empty, a number or "-") keeps room for its widest
// text, so that the layout does not clip it when the numbers grow.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int px = 13,
                  bool bold = false);
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text);

// Slides a panel to a place in half a second (the animation is the panel's child: a layout pass
// stops it by the panel's children).
void SlideTo(QWidget* w, QPoint target);
