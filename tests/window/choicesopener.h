#ifndef CHOICESOPENER_H
#define CHOICESOPENER_H

class ChoicesDialog;
class MainWindow;

// Clicks the window's Choices button and waits until the dialog has read
// the input's samples; null when it did not within timeout milliseconds.
ChoicesDialog *openChoicesDialog(MainWindow &window, int timeout);

#endif // CHOICESOPENER_H
