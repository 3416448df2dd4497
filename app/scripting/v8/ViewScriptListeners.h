#pragma once
// The listeners one script context keeps for one view, by the view's script
// id (the context's view listener registry): a link to the view and, by event
// name, a shared list of listeners. A list an emission still shares is
// replaced by a copy before it changes, so listeners added or removed while
// the view's event runs count from the next event.
//
// Each listener also stands as a view script function (JSViewListener), so a
// view holding it in its own listener registry calls it when it fires the
// event; the view's entry goes dead when the listener is removed here or the
// context is destroyed. Main thread only; engine-facing.
#include "app/scripting/v8/JSEventListener.h"
#include "app/views/ViewScripting.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace txcore {
class AppView;
}

class JSViewListener : public txcore::IViewScriptFunction
{
public:
    explicit JSViewListener(std::shared_ptr<JSEventListener> listener)
        : listener_(std::move(listener))
    {}
    void call(txcore::AppView& view, const txcore::ViewScriptArgument* arguments,
              int count) override;
    const std::shared_ptr<JSEventListener>& listener() const { return listener_; }

private:
    std::shared_ptr<JSEventListener> listener_;
};

class ViewScriptListeners : public korr::GuardedObject
{
public:
    using List = std::vector<std::shared_ptr<JSViewListener>>;

    ViewScriptListeners(JScriptContext& context, txcore::AppView* view);
    ~ViewScriptListeners() override;

    JScriptContext& context() const { return *context_; }
    // Null once the view was destroyed.
    txcore::AppView* view() const { return view_; }

    // Adds the listener for the event; the view is told too (`view`, when
    // given: another view of the same script id; else the entry's own).
    JSViewListener* add(const std::string& event, std::shared_ptr<JSEventListener> listener,
                        txcore::AppView* view = nullptr);
    // Removes every entry of the function for the event; with an empty
    // function handle nothing matches.
    void remove(const std::string& event, v8::Local<v8::Value> function);
    void removeEvent(const std::string& event);
    void clear();

    // The event's list as it is now (shared; null when none).
    std::shared_ptr<const List> list(const std::string& event) const;
    // Calls every listener of the event, in order, on the list as it was at
    // the start.
    void call(const std::string& event, const korr::Variant* arguments, int count);

private:
    using Map = std::unordered_map<std::string, std::shared_ptr<List>>;
    std::shared_ptr<List> privateList(const std::string& event);
    // Tells the view that the entries no longer listen.
    void forget(const std::string& event, List::iterator first, List::iterator last);

    JScriptContext* context_;
    txcore::AppView* view_;
    Map lists_;
    korr::SignalConnectionTemporary destroyedConnection_;
};
