#pragma once
// Typed text that is not a number the field takes: the field keeps its value, and the
// user is told so once the editor has gone.

class QWidget;

void ShowNumberRefusal(QWidget* parent);
