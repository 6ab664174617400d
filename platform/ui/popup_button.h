// Pop-up buttons and their menus.
//
// Automatic enabling: while a menu autoenables its items, every time it is about to be shown or
// chosen from, each item's enabled flag is recomputed (an item with an action is enabled when
// somebody answers it, an item without one always). Flags set by hand therefore only hold while
// automatic enabling is off; with it off nothing ever changes them but setEnabled.
#pragma once

#include <vector>

#include "ui/button.h"

namespace ui {

class Menu;

class MenuItem : public Responder {
 public:
  static constexpr const char* kClassName = "MenuItem";
  MenuItem();
  explicit MenuItem(std::string title, std::string action = {});
  ~MenuItem() override;
  const char* className() const override { return kClassName; }
  static cf::Ref<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  gfx::Image* image() const;
  void setImage(gfx::Image* i);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  bool isSeparatorItem() const { return separator_; }
  int64_t state() const { return state_; }
  void setState(int64_t s) { state_ = s; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  cf::Object* representedObject() const { return represented_.get(); }
  void setRepresentedObject(cf::Object* o) { represented_ = cf::Ref<cf::Object>(o); }
  Responder* target() const { return target_; }
  void setTarget(Responder* t) { target_ = t; }
  const std::string& action() const { return action_; }
  void setAction(std::string a) { action_ = std::move(a); }
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string k) { keyEquivalent_ = std::move(k); }
  Menu* menu() const { return menu_; }

 private:
  friend class Menu;
  std::string title_;
  cf::Ref<cf::Object> image_;
  cf::Ref<cf::Object> represented_;
  bool enabled_ = true;
  bool hidden_ = false;
  bool separator_ = false;
  int64_t state_ = kOffState;
  int64_t tag_ = 0;
  Responder* target_ = nullptr;
  std::string action_;
  std::string keyEquivalent_;
  Menu* menu_ = nullptr;
};

class Menu : public Responder {
 public:
  static constexpr const char* kClassName = "Menu";
  Menu();
  explicit Menu(std::string title);
  ~Menu() override;
  const char* className() const override { return kClassName; }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  int64_t numberOfItems() const { return static_cast<int64_t>(items_.size()); }
  // Null outside 0..numberOfItems()-1.
  MenuItem* itemAtIndex(int64_t index) const;
  const std::vector<cf::Ref<MenuItem>>& itemArray() const { return items_; }
  void addItem(MenuItem* item);
  MenuItem* addItemWithTitle(std::string title, std::string action = {});
  void insertItem(MenuItem* item, int64_t index);
  void removeItemAtIndex(int64_t index);
  void removeAllItems();
  int64_t indexOfItem(const MenuItem* item) const;
  int64_t indexOfItemWithTitle(std::string_view title) const;
  int64_t indexOfItemWithTag(int64_t tag) const;
  int64_t indexOfItemWithRepresentedObject(const cf::Object* o) const;

  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool a) { autoenables_ = a; }
  // Recomputes the enabled flags when automatic enabling is on (see above).
  void update(Responder* defaultTarget = nullptr);

  Responder* owner() const { return owner_; }
  void setOwner(Responder* o) { owner_ = o; }

 private:
  std::string title_;
  std::vector<cf::Ref<MenuItem>> items_;
  bool autoenables_ = true;
  Responder* owner_ = nullptr;
};

class PopUpButton : public Button {
 public:
  static constexpr const char* kClassName = "PopUpButton";
  PopUpButton();
  explicit PopUpButton(Rect frame, bool pullsDown = false);
  ~PopUpButton() override;
  const char* className() const override { return kClassName; }

  Menu* menu() const { return menu_.get(); }
  void setMenu(Menu* m);
  bool pullsDown() const { return pullsDown_; }
  void setPullsDown(bool p) { pullsDown_ = p; }

  int64_t numberOfItems() const { return menu_->numberOfItems(); }
  MenuItem* itemAtIndex(int64_t index) const { return menu_->itemAtIndex(index); }
  MenuItem* itemWithTitle(std::string_view title) const;
  std::string itemTitleAtIndex(int64_t index) const;
  std::vector<std::string> itemTitles() const;
  void addItemWithTitle(std::string title);
  void addItemsWithTitles(const std::vector<std::string>& titles);
  void insertItemWithTitle(std::string title, int64_t index);
  void addSeparatorItem();
  void removeItemAtIndex(int64_t index);
  void removeAllItems();

  // Selecting an index outside the items (or a separator) leaves nothing selected.
  void selectItemAtIndex(int64_t index);
  void selectItem(MenuItem* item);
  bool selectItemWithTitle(std::string_view title);
  bool selectItemWithTag(int64_t tag);
  int64_t indexOfSelectedItem() const { return selected_; }
  MenuItem* selectedItem() const;
  std::string titleOfSelectedItem() const;
  int64_t indexOfItemWithTitle(std::string_view t) const { return menu_->indexOfItemWithTitle(t); }
  int64_t indexOfItemWithTag(int64_t t) const { return menu_->indexOfItemWithTag(t); }
  int64_t indexOfItemWithRepresentedObject(const cf::Object* o) const {
    return menu_->indexOfItemWithRepresentedObject(o);
  }

  bool autoenablesItems() const { return menu_->autoenablesItems(); }
  void setAutoenablesItems(bool a) { menu_->setAutoenablesItems(a); }

  // The value of a pop-up is the selected index.
  int64_t integerValue() const override { return selected_; }
  void setIntegerValue(int64_t v) override { selectItemAtIndex(v); }
  cf::Ref<cf::String> stringValue() const override;

  // The user's choice of an item: the menu is updated first; a disabled, hidden or separator
  // item cannot be chosen. On success the item is selected, its own action (if any) is sent,
  // then the pop-up's. Answers whether the choice happened. A disabled pop-up or item is
  // refused with the disabled-choice notification (control.h), and *refused set.
  bool chooseItemAtIndex(int64_t index, bool* refused = nullptr);
  bool performClick() override { return false; }
  // A click opens the menu where a windowing backend shows one (headless: nothing); on a
  // disabled pop-up it posts the disabled-choice notification.
  void mouseDown(const Event& e) override;
  // With the keyboard focus, Space opens the menu; the up and down arrows choose the nearest
  // choosable item that way.
  void keyDown(const Event& e) override;

  void draw(Painter& p) const override;

 private:
  cf::Ref<Menu> menu_;
  int64_t selected_ = -1;
  bool pullsDown_ = false;
};

}  // namespace ui
