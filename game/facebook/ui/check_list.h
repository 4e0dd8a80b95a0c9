#pragma once
#include "animationeditor/scenenode.h"
#include "ui/ui_scene_list.h"

// The "select all" handling the social lists share: rows of kind Row (with
// isChecked and setChecked) in a scene list, and a mark that shows while
// every row is ticked. `updating` is the dialog's flag: while the dialog
// ticks its rows itself their news is not acted on. Main thread only.

// Every row is ticked (true for an empty list).
template <class Row>
bool allRowsChecked(const ZK::UISceneList* list)
{
    const int count = list != nullptr ? list->getItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* row = dynamic_cast<Row*>(list->getItem(i));
        if (row != nullptr && !row->isChecked())
            return false;
    }
    return true;
}

// A row's tick changed: the mark shows whether all rows are ticked now.
template <class Row>
void onRowCheckChanged(const ZK::UISceneList* list, AE::ISceneNode* mark, bool& updating)
{
    if (updating)
        return;
    updating = true;
    const bool all = allRowsChecked<Row>(list);
    if (mark != nullptr)
        mark->setVisible(all);
    updating = false;
}

// The mark flips, and every row takes its new state.
template <class Row>
void toggleAllRows(ZK::UISceneList* list, AE::ISceneNode* mark, bool& updating)
{
    if (updating)
        return;
    updating = true;
    const bool checked = mark != nullptr ? !mark->isVisible() : !allRowsChecked<Row>(list);
    if (mark != nullptr)
        mark->setVisible(checked);
    const int count = list != nullptr ? list->getItemCount() : 0;
    for (int i = 0; i < count; ++i)
        if (auto* row = dynamic_cast<Row*>(list->getItem(i)))
            row->setChecked(checked);
    updating = false;
}
