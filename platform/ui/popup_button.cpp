/*
 * Holds a menu's items and a button that keeps one of them selected by index. A menu owns its
 * items by reference and each item points back to its menu, which insertion, removal and
 * destruction keep in step. The button edits the menu through its own methods, which also correct
 * selected_; a new selection goes through selectItemAtIndex, which updates the item states and the
 * title. A user's choice on an enabled button first updates the menu's enabled flags, then
 * selects, then sends an action.
 */
#include "ui/popup_button.h"
#include "ui/keep_alive.h"

#include <algorithm>

#include "cf/number.h"
#include "ui/application.h"
#include "ui/render.h"

namespace ui {

MenuItem::MenuItem() = default;
MenuItem::MenuItem(std::string title, std::string action)
    : title_(std::move(title)), action_(std::move(action)) {}
MenuItem::~MenuItem() = default;

cf::Ref<MenuItem> MenuItem::separatorItem() {
  auto m = cf::make<MenuItem>();
  m->separator_ = true;
  // Menu::update leaves separators alone, so automatic enabling does not turn this back on.
  m->enabled_ = false;
  return m;
}

gfx::Image* MenuItem::image() const { return static_cast<gfx::Image*>(image_.get()); }
void MenuItem::setImage(gfx::Image* i) { image_ = cf::Ref<cf::Object>(i); }

Menu::Menu() = default;
Menu::Menu(std::string title) : title_(std::move(title)) {}
// Items can outlive the menu through other references; clearing menu_ avoids a dangling pointer
// and lets them join another menu.
Menu::~Menu() {
  for (auto& i : items_) i->menu_ = nullptr;
}

MenuItem* Menu::itemAtIndex(int64_t index) const {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

void Menu::addItem(MenuItem* item) { insertItem(item, numberOfItems()); }

MenuItem* Menu::addItemWithTitle(std::string title, std::string action) {
  auto m = cf::make<MenuItem>(std::move(title), std::move(action));
  addItem(m.get());
  return m.get();
}

// Does nothing for an item already in a menu, this one included, so moving one means removing it
// first. The index is clamped: with three items, 9 appends and -1 puts it first.
void Menu::insertItem(MenuItem* item, int64_t index) {
  if (!item || item->menu_) return;  // an item belongs to one menu
  index = std::clamp<int64_t>(index, 0, numberOfItems());
  item->menu_ = this;
  items_.insert(items_.begin() + index, cf::Ref<MenuItem>(item));
}

void Menu::removeItemAtIndex(int64_t index) {
  if (index < 0 || index >= numberOfItems()) return;
  // Done before the erase, which may drop the last reference to the item.
  items_[static_cast<size_t>(index)]->menu_ = nullptr;
  items_.erase(items_.begin() + index);
}

void Menu::removeAllItems() {
  for (auto& i : items_) i->menu_ = nullptr;
  items_.clear();
}

int64_t Menu::indexOfItem(const MenuItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int64_t>(i);
  return -1;
}

int64_t Menu::indexOfItemWithTitle(std::string_view title) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i]->separator_ && items_[i]->title_ == title) return static_cast<int64_t>(i);
  return -1;
}

int64_t Menu::indexOfItemWithTag(int64_t tag) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->tag_ == tag) return static_cast<int64_t>(i);
  return -1;
}

int64_t Menu::indexOfItemWithRepresentedObject(const cf::Object* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->represented_.get() == o) return static_cast<int64_t>(i);
  return -1;
}

// An item's own target wins over defaultTarget; what counts is whether targetForAction finds a
// receiver. Hidden items are updated too.
void Menu::update(Responder* defaultTarget) {
  if (!autoenables_) return;
  auto& app = Application::shared();
  for (auto& i : items_) {
    if (i->separator_) continue;
    if (i->action_.empty())
      i->enabled_ = true;
    else
      i->enabled_ = app.targetForAction(i->action_, i->target_ ? i->target_ : defaultTarget) != nullptr;
  }
}

PopUpButton::PopUpButton() : menu_(cf::make<Menu>()) { setBordered(true); }
PopUpButton::PopUpButton(Rect frame, bool pullsDown)
    : Button(frame), menu_(cf::make<Menu>()), pullsDown_(pullsDown) {}
PopUpButton::~PopUpButton() = default;

void PopUpButton::setMenu(Menu* m) {
  menu_ = m ? cf::Ref<Menu>(m) : cf::make<Menu>();
  selectItemAtIndex(numberOfItems() > 0 ? 0 : -1);
}

MenuItem* PopUpButton::itemWithTitle(std::string_view title) const {
  return itemAtIndex(menu_->indexOfItemWithTitle(title));
}

std::string PopUpButton::itemTitleAtIndex(int64_t index) const {
  MenuItem* m = itemAtIndex(index);
  return m ? m->title() : std::string();
}

std::vector<std::string> PopUpButton::itemTitles() const {
  std::vector<std::string> out;
  for (auto& i : menu_->itemArray()) out.push_back(i->title());
  return out;
}

void PopUpButton::addItemWithTitle(std::string title) {
  insertItemWithTitle(std::move(title), numberOfItems());
}

// Repeated titles keep only their last place: adding A, B, A to an empty menu ends as B, A.
void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
  for (auto& t : titles) addItemWithTitle(t);
}

void PopUpButton::insertItemWithTitle(std::string title, int64_t index) {
  // Titles are unique in a pop-up: an existing item of that title goes first.
  int64_t old = menu_->indexOfItemWithTitle(title);
  if (old >= 0) removeItemAtIndex(old);
  auto m = cf::make<MenuItem>(std::move(title));
  // The removal may have shortened the menu: adding A to A, B asks for index 2, but only one item
  // is left, so it goes in at 1.
  index = std::clamp<int64_t>(index, 0, numberOfItems());
  menu_->insertItem(m.get(), index);
  // With nothing selected the new item becomes the selection. Otherwise an insertion at or before
  // the selected index shifts it, so 1 becomes 2 and names the same item.
  if (selected_ < 0)
    selectItemAtIndex(index);
  else if (index <= selected_)
    ++selected_;
}

void PopUpButton::addSeparatorItem() { menu_->addItem(MenuItem::separatorItem().get()); }

// Taking out the selected item falls back to the first; taking out an earlier one lowers selected_
// by one so that it names the same item.
void PopUpButton::removeItemAtIndex(int64_t index) {
  if (!itemAtIndex(index)) return;
  menu_->removeItemAtIndex(index);
  if (index == selected_)
    selectItemAtIndex(numberOfItems() > 0 ? 0 : -1);
  else if (index < selected_)
    --selected_;
}

void PopUpButton::removeAllItems() {
  menu_->removeAllItems();
  selectItemAtIndex(-1);
}

void PopUpButton::selectItemAtIndex(int64_t index) {
  MenuItem* m = itemAtIndex(index);
  if (!m || m->isSeparatorItem()) index = -1, m = nullptr;
  // The old index may no longer exist after a removal. Off comes before on, so that selecting the
  // same item again leaves it on.
  if (selected_ >= 0 && itemAtIndex(selected_)) itemAtIndex(selected_)->setState(kOffState);
  selected_ = index;
  if (m) m->setState(kOnState);
  cell()->setTitle(m ? m->title() : std::string());
  setNeedsDisplay();
}

void PopUpButton::selectItem(MenuItem* item) { selectItemAtIndex(menu_->indexOfItem(item)); }

// An unknown title clears the selection, since -1 is passed on; selectItemWithTag leaves it as it
// was.
bool PopUpButton::selectItemWithTitle(std::string_view title) {
  int64_t i = menu_->indexOfItemWithTitle(title);
  selectItemAtIndex(i);
  return i >= 0;
}

bool PopUpButton::selectItemWithTag(int64_t tag) {
  int64_t i = menu_->indexOfItemWithTag(tag);
  if (i < 0) return false;
  selectItemAtIndex(i);
  return true;
}

MenuItem* PopUpButton::selectedItem() const { return itemAtIndex(selected_); }

std::string PopUpButton::titleOfSelectedItem() const {
  MenuItem* m = selectedItem();
  return m ? m->title() : std::string();
}

cf::Ref<cf::String> PopUpButton::stringValue() const { return cf::str(titleOfSelectedItem()); }

// False with *refused unset means there was nothing to choose: a hidden button, an index outside
// the menu, a separator or a hidden item. False with it set means the button or the item was
// disabled.
bool PopUpButton::chooseItemAtIndex(int64_t index, bool* refused) {
  if (refused) *refused = false;
  if (isHiddenOrHasHiddenAncestor()) return false;
  if (!isEnabled()) {
    if (refused) *refused = true;
    cf::Ref<cf::MutableDictionary> info;
    if (MenuItem* m = itemAtIndex(index); m && !m->isSeparatorItem() && !m->isHidden()) {
      info = cf::MutableDictionary::create();
      info->set(kDisabledChoiceIndexKey, cf::Number::create(index));
    }
    postDisabledChoice(info.get());
    return false;
  }
  menu_->update(target());
  MenuItem* m = itemAtIndex(index);
  if (!m || m->isSeparatorItem() || m->isHidden()) return false;
  if (!m->isEnabled()) {
    if (refused) *refused = true;
    auto info = cf::MutableDictionary::create();
    info->set(kDisabledChoiceIndexKey, cf::Number::create(index));
    postDisabledChoice(info.get());
    return false;
  }
  // The item must survive until its action returns, even if a handler removes it from the menu.
  auto keep = detail::hold(m);
  // Selected before the action is sent, so a handler that reads the button sees the new choice.
  selectItemAtIndex(index);
  auto& app = Application::shared();
  if (!m->action().empty())
    app.sendAction(m->action(), m->target(), m);
  else
    sendAction();
  return true;
}

void PopUpButton::mouseDown(const Event&) {
  if (isHiddenOrHasHiddenAncestor()) return;
  if (!isEnabled()) return postDisabledChoice();
  if (Backend* b = Application::shared().backend()) b->popUpMenu(this);
}

void PopUpButton::keyDown(const Event& e) {
  if (e.characters.size() != 1 || !isEnabled()) return Control::keyDown(e);
  char16_t k = e.characters[0];
  if (k == keys::Space) {
    if (Backend* b = Application::shared().backend()) b->popUpMenu(this);
    return;
  }
  if (k != keys::UpArrow && k != keys::DownArrow) return Control::keyDown(e);
  menu_->update(target());
  int64_t d = k == keys::DownArrow ? 1 : -1;
  // No wrapping. With nothing selected, Down starts at 0, while Up starts at -2 and finds nothing.
  // Separators, hidden and disabled items are stepped over, and an arrow with no match is still
  // used up.
  for (int64_t i = selected_ + d; i >= 0 && i < numberOfItems(); i += d) {
    MenuItem* m = itemAtIndex(i);
    if (m && !m->isSeparatorItem() && !m->isHidden() && m->isEnabled()) {
      chooseItemAtIndex(i);
      return;
    }
  }
}

void PopUpButton::draw(Painter& p) const {
  // Put back at the end, so this button's grey does not carry over to what is drawn next.
  bool grey = p.greyed();
  if (!isEnabled()) p.setGreyed(true);
  Rect f = bounds();
  Rect b{f.x + 1, f.y + 1, f.width - 2, f.height - 2};
  p.fillRoundedRect(b, 4, {0.98, 0.98, 0.98, 1});
  p.strokeRoundedRect(b, 4, p.ink({0.45, 0.45, 0.45, 1}));
  double aw = 16;
  Rect arrows{b.x + b.width - aw, b.y, aw, b.height};
  p.fillRect({arrows.x, arrows.y + 1, arrows.width - 1, arrows.height - 2}, p.greyed() ? colors::control : colors::selection);
  Point c = center(arrows);
  Color white{1, 1, 1, 1};
  p.line({c.x - 3, c.y - 2}, {c.x, c.y - 5}, white, 1.5);
  p.line({c.x, c.y - 5}, {c.x + 3, c.y - 2}, white, 1.5);
  p.line({c.x - 3, c.y + 2}, {c.x, c.y + 5}, white, 1.5);
  p.line({c.x, c.y + 5}, {c.x + 3, c.y + 2}, white, 1.5);
  // For a button 100 wide: 98 after the inset, less 16 for the arrows and 8 for margins, gives 74.
  // A 16 wide image then takes 20, leaving 54.
  Rect text{b.x + 6, b.y, b.width - aw - 8, b.height};
  MenuItem* m = selectedItem();
  if (m && m->image()) {
    double side = std::min(text.height - 4, 16.0);
    p.drawImage(*m->image(), {text.x, text.y + (text.height - side) / 2, side, side}, p.greyed() ? 0.5 : 1);
    text.x += side + 4;
    text.width -= side + 4;
  }
  // With automatic enabling on, the flag only dates from the last update, so it is not used for
  // drawing.
  bool itemGrey = m && !m->isEnabled() && !menu_->autoenablesItems();
  p.drawText(pullsDown() ? title() : titleOfSelectedItem(), text, font(),
             itemGrey ? colors::disabledText : p.ink(colors::text));
  p.setGreyed(grey);
}

}  // namespace ui
