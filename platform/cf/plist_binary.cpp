// Binary property lists ("bplist00"), read only. Every offset, size and count is checked
// against the file before use; shared objects are built once and shared, a reference back to
// an object still being built (a cycle) fails the read, and the tree the references spell out
// is bounded by the object limit.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/date.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist_private.h"
#include "cf/string.h"

namespace cf::plist::detail {

namespace {

constexpr size_t kTrailer = 32;
constexpr size_t kHeader = 8;

uint64_t readBE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

class BinaryReader {
 public:
  BinaryReader(std::span<const uint8_t> b, const Limits& l) : b_(b), limits_(l) {}

  Ref<Object> run() {
    if (b_.size() < kHeader + kTrailer || std::memcmp(b_.data(), "bplist0", 7) != 0) return nullptr;
    const uint8_t* t = b_.data() + b_.size() - kTrailer;
    offsetSize_ = t[6];
    refSize_ = t[7];
    uint64_t numObjects = readBE(t + 8, 8);
    uint64_t top = readBE(t + 16, 8);
    tableOffset_ = readBE(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return nullptr;
    if (numObjects < 1 || top >= numObjects || numObjects > limits_.maxObjects) return nullptr;
    if (refSize_ < 8 && numObjects > (uint64_t{1} << (8 * refSize_))) return nullptr;
    // The offset table lies between the objects and the trailer.
    uint64_t dataEnd = b_.size() - kTrailer;
    if (tableOffset_ < kHeader || tableOffset_ > dataEnd) return nullptr;
    if (numObjects > (dataEnd - tableOffset_) / offsetSize_) return nullptr;
    numObjects_ = numObjects;
    state_.assign(numObjects, State::Unread);
    objects_.resize(numObjects);
    sizes_.assign(numObjects, 0);
    heights_.assign(numObjects, 0);
    Ref<Object> root = object(top, 0);
    if (!root) return nullptr;
    // Shared references may spell out a tree far larger than the file; readers of the result
    // walk that tree, so it must stay within the object limit.
    if (treeSize(top) > limits_.maxObjects) return nullptr;
    return root;
  }

 private:
  enum class State : uint8_t { Unread, Building, Done };

  bool offsetOf(uint64_t index, uint64_t& off) const {
    off = readBE(b_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
    return off >= kHeader && off < tableOffset_;
  }

  // The object's byte count after its marker (and after an extended count), bounded by the
  // start of the offset table.
  bool count(uint64_t& pos, uint8_t low, uint64_t& n) const {
    if (low != 0x0F) {
      n = low;
      return true;
    }
    if (pos >= tableOffset_) return false;
    uint8_t m = b_[pos++];
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
    size_t w = size_t{1} << (m & 0x0F);
    if (tableOffset_ - pos < w) return false;
    n = readBE(b_.data() + pos, w);
    pos += w;
    return true;
  }

  bool fits(uint64_t pos, uint64_t n, uint64_t unit) const {
    return unit != 0 && n <= (tableOffset_ - pos) / unit;
  }

  bool ref(uint64_t pos, uint64_t& index) const {
    index = readBE(b_.data() + pos, refSize_);
    return index < numObjects_;
  }

  // The object at a depth of the tree (the root at 0). An object is built once, but every place
  // that refers to it must leave its subtree within the depth limit, or sharing would nest
  // containers past it.
  Ref<Object> object(uint64_t index, int depth) {
    if (state_[index] == State::Building) return nullptr;  // a cycle
    if (state_[index] == State::Unread) {
      if (depth > limits_.maxDepth) return nullptr;
      state_[index] = State::Building;
      Ref<Object> o = build(index, depth);
      if (!o) return nullptr;
      objects_[index] = std::move(o);
      state_[index] = State::Done;
    }
    if (depth + heights_[index] > limits_.maxDepth) return nullptr;
    return objects_[index];
  }

  Ref<Object> build(uint64_t index, int depth) {
    uint64_t pos;
    if (!offsetOf(index, pos)) return nullptr;
    uint8_t marker = b_[pos++];
    uint8_t low = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return Ref<Object>(Boolean::get(marker == 0x09));
        return nullptr;  // null and fill are no values
      case 0x1: {
        if (low > 4) return nullptr;
        size_t w = size_t{1} << low;
        if (!fits(pos, w, 1)) return nullptr;
        if (w == 16) {
          // 128-bit integers: the high half must be a sign extension or zero.
          uint64_t hi = readBE(b_.data() + pos, 8), lo = readBE(b_.data() + pos + 8, 8);
          if (hi == 0) return lo > static_cast<uint64_t>(INT64_MAX) ? Number::createUnsigned(lo)
                                                                    : Number::create(static_cast<int64_t>(lo));
          if (hi == ~uint64_t{0} && lo > static_cast<uint64_t>(INT64_MAX)) return Number::create(static_cast<int64_t>(lo));
          return nullptr;
        }
        uint64_t v = readBE(b_.data() + pos, w);
        // 1, 2 and 4-byte integers are unsigned, 8-byte ones signed.
        return Number::create(static_cast<int64_t>(v));
      }
      case 0x2: {
        if (low == 2 && fits(pos, 4, 1)) {
          uint32_t u = static_cast<uint32_t>(readBE(b_.data() + pos, 4));
          float f;
          std::memcpy(&f, &u, 4);
          return Number::create(static_cast<double>(f));
        }
        if (low == 3 && fits(pos, 8, 1)) {
          uint64_t u = readBE(b_.data() + pos, 8);
          double d;
          std::memcpy(&d, &u, 8);
          return Number::create(d);
        }
        return nullptr;
      }
      case 0x3: {
        if (marker != 0x33 || !fits(pos, 8, 1)) return nullptr;
        uint64_t u = readBE(b_.data() + pos, 8);
        double d;
        std::memcpy(&d, &u, 8);
        return Date::create(d);
      }
      case 0x4: {
        uint64_t n;
        if (!count(pos, low, n) || !fits(pos, n, 1)) return nullptr;
        std::span<const uint8_t> bytes = b_.subspan(pos, n);
        return Data::create(bytes);
      }
      case 0x5: {
        uint64_t n;
        if (!count(pos, low, n) || !fits(pos, n, 1)) return nullptr;
        std::string_view s(reinterpret_cast<const char*>(b_.data() + pos), n);
        for (unsigned char c : s)
          if (c >= 0x80) return nullptr;
        return String::create(s);
      }
      case 0x6: {
        uint64_t n;
        if (!count(pos, low, n) || !fits(pos, n, 2)) return nullptr;
        std::u16string u(n, u'\0');
        for (uint64_t i = 0; i < n; ++i) u[i] = static_cast<char16_t>(readBE(b_.data() + pos + 2 * i, 2));
        std::string utf8 = toUTF8(u);
        return String::create(utf8);
      }
      case 0x8: {
        // Keyed-archive identifiers, written out the way the XML form carries them.
        size_t w = size_t{low} + 1;
        if (w > 8 || !fits(pos, w, 1)) return nullptr;
        heights_[index] = 1;
        Dictionary::Map m;
        m.emplace("CF$UID", Number::create(static_cast<int64_t>(readBE(b_.data() + pos, w))));
        return Dictionary::create(std::move(m));
      }
      case 0xA:
      case 0xC: {  // arrays, and sets read as arrays
        uint64_t n;
        if (!count(pos, low, n) || !fits(pos, n, refSize_)) return nullptr;
        std::vector<Ref<Object>> items;
        items.reserve(n);
        int height = 1;
        for (uint64_t i = 0; i < n; ++i) {
          uint64_t r;
          if (!ref(pos + i * refSize_, r)) return nullptr;
          Ref<Object> v = object(r, depth + 1);
          if (!v) return nullptr;
          height = std::max(height, heights_[r] + 1);
          items.push_back(std::move(v));
        }
        heights_[index] = height;
        return Array::create(std::move(items));
      }
      case 0xD: {
        uint64_t n;
        if (!count(pos, low, n) || n > std::numeric_limits<uint64_t>::max() / 2 || !fits(pos, 2 * n, refSize_))
          return nullptr;
        Dictionary::Map m;
        int height = 1;
        for (uint64_t i = 0; i < n; ++i) {
          uint64_t kr, vr;
          if (!ref(pos + i * refSize_, kr) || !ref(pos + (n + i) * refSize_, vr)) return nullptr;
          Ref<Object> k = object(kr, depth + 1);
          auto* ks = dyn<String>(k.get());
          if (!ks) return nullptr;
          Ref<Object> v = object(vr, depth + 1);
          if (!v) return nullptr;
          height = std::max(height, heights_[vr] + 1);
          m.insert_or_assign(ks->utf8(), std::move(v));
        }
        heights_[index] = height;
        return Dictionary::create(std::move(m));
      }
      default:
        return nullptr;
    }
  }

  // Nodes of the tree below an object, counting shared objects once per reference; saturates
  // just above the limit. Every object here was built, so the references are known good.
  uint64_t treeSize(uint64_t index) {
    if (sizes_[index]) return sizes_[index];
    const uint64_t cap = limits_.maxObjects + 1;
    uint64_t total = 1;
    uint64_t pos;
    offsetOf(index, pos);
    uint8_t marker = b_[pos++];
    uint8_t hi = marker >> 4;
    if (hi == 0xA || hi == 0xC || hi == 0xD) {
      uint64_t n = 0;
      if (!count(pos, marker & 0x0F, n)) n = 0;
      if (hi == 0xD) n *= 2;
      for (uint64_t i = 0; i < n && total < cap; ++i) {
        uint64_t r = 0;
        if (!ref(pos + i * refSize_, r)) break;
        total += treeSize(r);
      }
    }
    sizes_[index] = total < cap ? total : cap;
    return sizes_[index];
  }

  std::span<const uint8_t> b_;
  const Limits& limits_;
  uint8_t offsetSize_ = 0, refSize_ = 0;
  uint64_t tableOffset_ = 0, numObjects_ = 0;
  std::vector<State> state_;
  std::vector<Ref<Object>> objects_;
  std::vector<uint64_t> sizes_;
  std::vector<int> heights_;  // nesting of containers at and below each built object (0: a leaf)
};

}  // namespace

Ref<Object> parseBinary(std::span<const uint8_t> bytes, Mutability m, const Limits& limits) {
  // Built immutable first so that shared objects are shared; a mutable copy must not share
  // containers (a change through one path would show through another), so it is unshared.
  BinaryReader r(bytes, limits);
  Ref<Object> root = r.run();
  if (!root || m == Mutability::Immutable) return root;
  return deepCopy(root.get(), m);
}

}  // namespace cf::plist::detail
