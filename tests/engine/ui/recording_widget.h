#pragma once
#include "ui/ui_widget.h"

#include <string>
#include <vector>

namespace ZKTest {

// A widget that writes its draws ("name", "name/after"), updates ("update
// name"), state changes ("state onIdle") and deletion ("delete name") into a
// shared log. Made with a parent, it is that parent's last child.
class RecordingWidget : public ZK::UIWidget
{
public:
    RecordingWidget(const std::string& name, ZK::UIWidget* parent, std::vector<std::string>* log)
        : ZK::UIWidget(name, parent), mLog(log)
    {
        if (parent != nullptr)
            parent->addChild(this);
    }
    ~RecordingWidget() override { mLog->push_back("delete " + getName()); }
    void draw() override { mLog->push_back(getName()); }
    void drawAfterChildren() override { mLog->push_back(getName() + "/after"); }
    void update(float) override { mLog->push_back("update " + getName()); }
    void onStateChanged(ZK::UIState* state) override { mLog->push_back("state " + state->getName()); }

private:
    std::vector<std::string>* mLog;
};

} // namespace ZKTest
