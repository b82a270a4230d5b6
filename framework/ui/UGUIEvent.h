// UGUIEvent: raises one public event per pointer, drag, selection and navigation event that
// reaches its object; triggers added to it as an EventTrigger keep firing first.
//   ev->onPointerClick += [](PointerEventData& e) { ... };
#pragma once
#include "engine/core/Delegate.h"
#include "engine/ui/EventSystem.h"

// Works as an adapter between the virtual handlers of EventTrigger and subscribable events: each
// override calls the base handler and then hands the same event object to the matching event
// through Raise. A change that a trigger makes to that object is therefore visible to the
// listeners. UGUIDrag builds on this by subscribing to five of the events.
class UGUIEvent : public engine::EventTrigger {
    COMPONENT(UGUIEvent)
public:
    // The data goes by reference, so a listener can write back into it, and later listeners see
    // the change.
    template <typename T>
    using EventParam = engine::Event<T&>;
    using PointerData = engine::PointerEventData;
    using AxisData = engine::AxisEventData;
    using BaseData = engine::BaseEventData;

    EventParam<PointerData> onBeginDrag;
    EventParam<BaseData> onCancel;
    EventParam<BaseData> onDeselect;
    EventParam<PointerData> onDrag;
    EventParam<PointerData> onDrop;
    EventParam<PointerData> onEndDrag;
    EventParam<PointerData> onInitializePotentialDrag;
    // The only event with AxisData; the pointer, drag, drop and scroll events carry PointerData
    // and the remaining ones BaseData.
    EventParam<AxisData> onMove;
    EventParam<PointerData> onPointerClick;
    EventParam<PointerData> onPointerDown;
    EventParam<PointerData> onPointerEnter;
    EventParam<PointerData> onPointerExit;
    EventParam<PointerData> onPointerUp;
    EventParam<PointerData> onScroll;
    EventParam<BaseData> onSelect;
    EventParam<BaseData> onSubmit;
    EventParam<BaseData> onUpdateSelected;

    // Every override keeps this order. Without the base call, triggers added for that kind of
    // event would no longer fire.
    void OnPointerEnter(PointerData& e) override { EventTrigger::OnPointerEnter(e); Raise(onPointerEnter, e); }
    void OnPointerExit(PointerData& e) override { EventTrigger::OnPointerExit(e); Raise(onPointerExit, e); }
    void OnPointerDown(PointerData& e) override { EventTrigger::OnPointerDown(e); Raise(onPointerDown, e); }
    void OnPointerUp(PointerData& e) override { EventTrigger::OnPointerUp(e); Raise(onPointerUp, e); }
    void OnPointerClick(PointerData& e) override { EventTrigger::OnPointerClick(e); Raise(onPointerClick, e); }
    void OnInitializePotentialDrag(PointerData& e) override {
        EventTrigger::OnInitializePotentialDrag(e); Raise(onInitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerData& e) override { EventTrigger::OnBeginDrag(e); Raise(onBeginDrag, e); }
    void OnDrag(PointerData& e) override { EventTrigger::OnDrag(e); Raise(onDrag, e); }
    void OnEndDrag(PointerData& e) override { EventTrigger::OnEndDrag(e); Raise(onEndDrag, e); }
    void OnDrop(PointerData& e) override { EventTrigger::OnDrop(e); Raise(onDrop, e); }
    void OnScroll(PointerData& e) override { EventTrigger::OnScroll(e); Raise(onScroll, e); }
    void OnUpdateSelected(BaseData& e) override { EventTrigger::OnUpdateSelected(e); Raise(onUpdateSelected, e); }
    void OnSelect(BaseData& e) override { EventTrigger::OnSelect(e); Raise(onSelect, e); }
    void OnDeselect(BaseData& e) override { EventTrigger::OnDeselect(e); Raise(onDeselect, e); }
    void OnMove(AxisData& e) override { EventTrigger::OnMove(e); Raise(onMove, e); }
    void OnSubmit(BaseData& e) override { EventTrigger::OnSubmit(e); Raise(onSubmit, e); }
    void OnCancel(BaseData& e) override { EventTrigger::OnCancel(e); Raise(onCancel, e); }

private:
    // D is deduced from both arguments, so an event paired with data of another type does not
    // compile. The test skips an event that has no listeners.
    template <typename D>
    static void Raise(EventParam<D>& event, D& e) {
        if (event) event(e);
    }
};
