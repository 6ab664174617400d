// Every value kind at once, for code that works across them.
#pragma once

#include "cf/array.h"
#include "cf/copy.h"
#include "cf/data.h"
#include "cf/date.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/object.h"
#include "cf/string.h"
#include "cf/url.h"
