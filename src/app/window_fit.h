#pragma once
// Keeping the program's windows inside the screen's available area (the screen less its panels):
// a window sized for a large screen is shrunk and moved on a small one, its title bar and frame
// included, so that no bar or button ends up off screen.

#include <QMargins>
#include <QRect>

class QWidget;

// The client rectangle nearest to `client` that, with the frame margins around it, lies inside
// `available`: first shrunk to fit, then moved in.
QRect FitInside(const QRect& client, const QMargins& frame, const QRect& available);

// Fits the top-level window at each show (with an assumed frame before the window manager has
// framed it) and again once its real frame is known.
void KeepOnScreen(QWidget* window);
