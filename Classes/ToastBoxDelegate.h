// The listener a toast box's owner implements to learn which button was pressed, instead
// of handing the box a callable. No dependencies. Main thread only.
#pragma once

class ToastBox;

class ToastBoxDelegate {
  public:
    virtual ~ToastBoxDelegate() = default;
    // index 0: the first (left) button, 1: the second (right) one. Called before the box
    // removes itself, so the box (and its tag) can still be read.
    virtual void clickedButtonAtIndex(ToastBox* box, int index) = 0;
};
