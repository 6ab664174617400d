/*
 * Implements papers, printers, page formats, print settings and the session that ties a job
 * together. Print settings are a key-value map: typed accessors such as copies and pageRange go
 * through value and setValue, so change stamps and locks are handled in one place. setPageFormat
 * stores a page format under the same keys that PageFormat::createFromDictionary reads back, and
 * both settings and formats can be rebuilt from property-list data. The session guards its data
 * and printers with a mutex; the other classes take no lock here.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "cf/copy.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "printcore/page_format.h"
#include "printcore/paper.h"
#include "printcore/print_session.h"
#include "printcore/print_settings.h"
#include "printcore/printer.h"

namespace pc {

// ---- paper

bool Paper::classof(const cf::Object* o) { return dynamic_cast<const Paper*>(o) != nullptr; }

Paper::Paper(std::string name, std::string localizedName, double width, double height, PMRect margins)
    : name_(cf::String::create(name)),
      localized_(cf::String::create(localizedName.empty() ? name : localizedName)),
      width_(width),
      height_(height),
      margins_(margins) {}

cf::Ref<Paper> Paper::create(std::string name, std::string localizedName, double width, double height,
                             PMRect margins) {
  return cf::make<Paper>(std::move(name), std::move(localizedName), width, height, margins);
}

// A sheet 595 wide and 842 high with margins of 18 all round gives (0, 0, 806, 559).
PMRect Paper::pageRect() const {
  return {0, 0, height_ - margins_.top - margins_.bottom, width_ - margins_.left - margins_.right};
}

// The same sheet gives (-18, -18, 824, 577); bottom less top is 842 again, which is how
// createFromDictionary recovers the height.
PMRect Paper::paperRect() const {
  return {-margins_.top, -margins_.left, height_ - margins_.top, width_ - margins_.left};
}

// ---- printer

bool Printer::classof(const cf::Object* o) { return dynamic_cast<const Printer*>(o) != nullptr; }

cf::Ref<Printer> Printer::create(std::string id, std::string deviceURI, std::string ppdPath,
                                 std::vector<cf::Ref<Paper>> papers) {
  auto p = cf::make<Printer>();
  p->id_ = cf::String::create(id);
  // An empty text leaves the URL null, which the PMPrinterCopy functions report as
  // kPMObjectNotFound.
  if (!deviceURI.empty()) p->deviceURI_ = cf::URL::create(deviceURI);
  if (!ppdPath.empty()) p->ppdURL_ = cf::URL::createFileURL(ppdPath);
  p->papers_ = std::move(papers);
  return p;
}

// The first paper of that name wins. The printer keeps the reference, so the result is borrowed.
const Paper* Printer::paperNamed(std::string_view name) const {
  for (const auto& p : papers_)
    if (p->name()->equals(name)) return p.get();
  return nullptr;
}

// ---- page format

namespace {

cf::Ref<cf::Array> rectArray(const PMRect& r) {
  return cf::Array::create({cf::Number::create(r.top), cf::Number::create(r.left), cf::Number::create(r.bottom),
                            cf::Number::create(r.right)});
}

bool readRect(const cf::Object* o, PMRect& r) {
  auto* a = cf::dyn<cf::Array>(o);
  if (!a || a->count() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto* n = cf::dyn<cf::Number>(a->at(i));
    // NaN must be stopped here: it would pass the later check for width and height, since NaN <= 0
    // is false.
    if (!n || !std::isfinite(n->doubleValue())) return false;
    v[i] = n->doubleValue();
  }
  // Written only after all four numbers have passed, so r is untouched on failure.
  r = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

bool PageFormat::classof(const cf::Object* o) { return dynamic_cast<const PageFormat*>(o) != nullptr; }

cf::Ref<PageFormat> PageFormat::create(PMOrientation orientation, cf::Ref<Paper> paper) {
  // Creation turns a bad orientation into portrait, while setOrientation and createFromDictionary
  // refuse it.
  if (orientation < kPMPortrait || orientation > kPMReverseLandscape) orientation = kPMPortrait;
  return cf::make<PageFormat>(orientation, std::move(paper));
}

bool PageFormat::setOrientation(PMOrientation o) {
  if (o < kPMPortrait || o > kPMReverseLandscape) return false;
  orientation_ = o;
  return true;
}

cf::Ref<PageFormat> PageFormat::createFromDictionary(const cf::Dictionary& d) {
  PMOrientation orientation = kPMPortrait;
  if (const cf::Object* o = d.get(kPMOrientationKey)) {
    auto* n = cf::dyn<cf::Number>(o);
    // The range is checked on the 64-bit value, before the cast: 65537 cut to 16 bits would pass
    // as 1, portrait.
    if (!n || n->int64Value() < kPMPortrait || n->int64Value() > kPMReverseLandscape) return nullptr;
    orientation = static_cast<PMOrientation>(n->int64Value());
  }
  const cf::Object* nameObj = d.get(kPMPaperNameKey);
  const cf::Object* paperRectObj = d.get(kPMUnadjustedPaperRectKey);
  const cf::Object* pageRectObj = d.get(kPMUnadjustedPageRectKey);
  if (!nameObj) {
    if (paperRectObj || pageRectObj) return nullptr;
    return create(orientation);
  }
  auto* name = cf::dyn<cf::String>(nameObj);
  PMRect paper, page;
  // Once a paper name is present, both rectangles must be readable too.
  if (!name || !readRect(paperRectObj, paper) || !readRect(pageRectObj, page)) return nullptr;
  // Differences cancel the shifted origin: from -18 to 824 is a height of 842, and page.top 0 less
  // paper.top -18 gives back the top margin of 18.
  double width = paper.right - paper.left, height = paper.bottom - paper.top;
  if (width <= 0 || height <= 0) return nullptr;
  // Back from the two rectangles to the sheet and its margins.
  PMRect margins{page.top - paper.top, page.left - paper.left, paper.bottom - page.bottom, paper.right - page.right};
  // This name is optional; without it the empty text makes Paper use the keyword.
  auto* localized = d.getAs<cf::String>(kPMLocalizedPaperNameKey);
  return create(orientation, Paper::create(name->utf8(), localized ? localized->utf8() : std::string(), width,
                                           height, margins));
}

cf::Ref<PageFormat> PageFormat::createWithData(const cf::Data& data) {
  cf::Ref<cf::Object> root = cf::plist::parse(std::span<const uint8_t>(data.bytes()));
  auto* d = cf::dyn<cf::Dictionary>(root);
  return d ? createFromDictionary(*d) : nullptr;
}

void PageFormat::writeTo(cf::MutableDictionary& d) const {
  d.set(kPMOrientationKey, cf::Number::create(static_cast<int32_t>(orientation_)));
  if (!paper_) {
    // A paper left from an earlier write must go, or createFromDictionary would bring it back.
    for (const char* k : {kPMPaperNameKey, kPMLocalizedPaperNameKey, kPMUnadjustedPaperRectKey, kPMUnadjustedPageRectKey})
      d.remove(k);
    return;
  }
  // The dictionary holds non-const references, hence the casts. Both name strings are shared with
  // the paper, not copied.
  d.set(kPMPaperNameKey, cf::Ref<cf::Object>(const_cast<cf::String*>(paper_->name())));
  d.set(kPMLocalizedPaperNameKey, cf::Ref<cf::Object>(const_cast<cf::String*>(paper_->localizedName())));
  d.set(kPMUnadjustedPaperRectKey, rectArray(paper_->paperRect()));
  d.set(kPMUnadjustedPageRectKey, rectArray(paper_->pageRect()));
}

// ---- print settings

bool PrintSettings::classof(const cf::Object* o) { return dynamic_cast<const PrintSettings*>(o) != nullptr; }

cf::Ref<PrintSettings> PrintSettings::create() { return cf::make<PrintSettings>(); }

cf::Ref<PrintSettings> PrintSettings::createWithDictionary(const cf::Dictionary& d) {
  auto s = create();
  for (const auto& [k, v] : d.entries()) s->values_.emplace(k, v);
  // The entries went into values_ without setValue, so the stamp has to be taken here. No key
  // starts out locked.
  s->stamp_ = nextStamp();
  return s;
}

cf::Ref<PrintSettings> PrintSettings::createWithData(const cf::Data& data) {
  cf::Ref<cf::Object> root = cf::plist::parse(std::span<const uint8_t>(data.bytes()), cf::Mutability::MutableContainers);
  auto* d = cf::dyn<cf::Dictionary>(root);
  return d ? createWithDictionary(*d) : nullptr;
}

// Borrowed: a later setValue for the same key drops the reference the settings hold.
cf::Object* PrintSettings::value(std::string_view key) const noexcept {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : it->second.get();
}

// One counter serves all settings objects, so equal stamps cannot come from changes to two
// different objects. The first stamp is 1.
uint64_t PrintSettings::nextStamp() noexcept {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

OSStatus PrintSettings::setValue(std::string_view key, cf::Ref<cf::Object> value, bool locked) {
  // A lock lasts until the key is set again: it is cleared here and returns only when a value is
  // stored with locked true. A locked key can still be set or removed.
  if (auto lk = locked_.find(key); lk != locked_.end()) locked_.erase(lk);
  auto it = values_.find(key);
  // A null value removes the key; removing one that is absent leaves the stamp alone.
  if (!value) {
    if (it != values_.end()) {
      values_.erase(it);
      stamp_ = nextStamp();
    }
    return kPMNoError;
  }
  // The same text set again leaves the stamp: the dialog writes its ticket values often.
  const auto* before = it != values_.end() ? cf::dyn<cf::String>(it->second.get()) : nullptr;
  const auto* after = cf::dyn<cf::String>(value.get());
  // Only equal strings count as unchanged. Setting the number 2 over the number 2 still takes a
  // new stamp.
  if (!before || !after || !before->equals(after->utf8())) stamp_ = nextStamp();
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
  if (locked) locked_.emplace(key);
  return kPMNoError;
}

cf::Ref<cf::Array> PrintSettings::copyKeys() const {
  std::vector<cf::Ref<cf::Object>> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(cf::String::create(k));
  return cf::Array::create(std::move(keys));
}

cf::Ref<cf::Dictionary> PrintSettings::copyAsDictionary() const {
  // The map is new but shares the value objects: a later setValue does not show in the dictionary,
  // while a change inside a shared value does.
  cf::Dictionary::Map m(values_.begin(), values_.end());
  return cf::Dictionary::create(std::move(m));
}

cf::Ref<cf::Data> PrintSettings::createDataRepresentation() const {
  cf::Ref<cf::Dictionary> d = copyAsDictionary();
  std::string xml = cf::plist::toXML(d.get());
  if (xml.empty()) return nullptr;
  return cf::Data::create(xml.data(), xml.size());
}

uint32_t PrintSettings::copies() const {
  auto* n = cf::dyn<cf::Number>(value(kPMCopiesKey));
  // A missing, non-numeric or non-positive value reads as one copy.
  if (!n || n->int64Value() < 1) return 1;
  // Clamped so that the cast cannot wrap: 4294967296 gives 4294967295 instead of 0.
  return static_cast<uint32_t>(std::min<int64_t>(n->int64Value(), UINT32_MAX));
}

OSStatus PrintSettings::setCopies(uint32_t copies) {
  if (copies < 1) return kPMInvalidParameter;
  return setValue(kPMCopiesKey, cf::Number::create(copies));
}

bool PrintSettings::collate() const {
  auto* b = cf::dyn<cf::Boolean>(value(kPMCopyCollateKey));
  // Without a boolean under the key, copies are collated.
  return b ? b->value() : true;
}

OSStatus PrintSettings::setCollate(bool collate) { return setValue(kPMCopyCollateKey, cf::Ref<cf::Object>(cf::Boolean::get(collate))); }

bool PrintSettings::pageRange(uint32_t& first, uint32_t& last) const {
  auto* f = cf::dyn<cf::Number>(value(kPMFirstPageKey));
  auto* l = cf::dyn<cf::Number>(value(kPMLastPageKey));
  // With 1 <= first <= last <= UINT32_MAX, both casts below keep their values. On failure the
  // out-arguments are untouched.
  if (!f || !l || f->int64Value() < 1 || l->int64Value() < f->int64Value() || l->int64Value() > UINT32_MAX) return false;
  first = static_cast<uint32_t>(f->int64Value());
  last = static_cast<uint32_t>(l->int64Value());
  return true;
}

OSStatus PrintSettings::setPageRange(uint32_t first, uint32_t last) {
  // A first page of 0 means no range: both keys go, and pageRange then returns false.
  if (first == 0) {
    setValue(kPMFirstPageKey, nullptr);
    return setValue(kPMLastPageKey, nullptr);
  }
  // Checked before either key is written, so a refused range such as 5 to 3 leaves the old one
  // whole.
  if (last < first) return kPMInvalidParameter;
  setValue(kPMFirstPageKey, cf::Number::create(first));
  return setValue(kPMLastPageKey, cf::Number::create(last));
}

// Lets writeTo choose the keys in an empty dictionary, then copies all five. A key it did not
// write comes back null, and setValue removes it, so an old paper does not linger. The orientation
// is a number, so each call moves the stamp.
void PrintSettings::setPageFormat(const PageFormat& format) {
  auto d = cf::MutableDictionary::create();
  format.writeTo(*d);
  for (const char* k : {kPMOrientationKey, kPMPaperNameKey, kPMLocalizedPaperNameKey, kPMUnadjustedPaperRectKey,
                        kPMUnadjustedPageRectKey})
    setValue(k, cf::Ref<cf::Object>(d->get(k)));
}

// ---- session

bool PrintSession::classof(const cf::Object* o) { return dynamic_cast<const PrintSession*>(o) != nullptr; }

cf::Ref<PrintSession> PrintSession::create() { return cf::make<PrintSession>(); }

// The lock covers only the lookup. The result is borrowed and depends on the entry staying in
// data_.
cf::Object* PrintSession::data(std::string_view key) const {
  std::lock_guard<std::mutex> g(mu_);
  auto it = data_.find(key);
  return it == data_.end() ? nullptr : it->second.get();
}

void PrintSession::setData(std::string_view key, cf::Ref<cf::Object> value) {
  std::lock_guard<std::mutex> g(mu_);
  if (!value) {
    auto it = data_.find(key);
    if (it != data_.end()) data_.erase(it);
  } else {
    data_.insert_or_assign(std::string(key), std::move(value));
  }
}

// Returns a counted reference, so the printer stays alive for the caller even if another thread
// replaces it.
cf::Ref<Printer> PrintSession::currentPrinter() const {
  std::lock_guard<std::mutex> g(mu_);
  return printer_;
}

void PrintSession::setCurrentPrinter(cf::Ref<Printer> printer) {
  std::lock_guard<std::mutex> g(mu_);
  // Earlier printers are kept, once each, for the life of the session, because
  // PMSessionGetCurrentPrinter hands out bare pointers that must outlast a change of printer.
  if (printer_ && std::find(former_.begin(), former_.end(), printer_) == former_.end())
    former_.push_back(printer_);
  printer_ = std::move(printer);
}

}  // namespace pc
