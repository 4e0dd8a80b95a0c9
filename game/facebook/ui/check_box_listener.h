#pragma once

// Told by a row of a social list whenever its tick changes; the list's
// dialog keeps its "select all" mark in step with the rows. Main thread only.
class CheckBoxListener
{
public:
    virtual ~CheckBoxListener() = default;
    // `checked` is the row's new tick.
    virtual void onCheckBoxChanged(bool checked) = 0;
};
