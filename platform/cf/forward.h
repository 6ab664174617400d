/*
 * Lets headers mention the property-list classes through pointers or Ref without their full
 * definitions.
 */
#pragma once

namespace cf {
class Object;
template <class T>
class Ref;
class String;
class MutableString;
class Number;
class Boolean;
class Date;
class Data;
class MutableData;
class Array;
class MutableArray;
class Dictionary;
class MutableDictionary;
class URL;
}  // namespace cf
