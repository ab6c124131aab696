/*
 * Carries values between Basic and the platform's variant, choosing the case by kind on the way
 * out and by type code on the way in. The two functions mirror each other, so a change to one case
 * usually needs the same change in its twin. Integers beyond 32 bits do not come back as the kind
 * they left. A value with no counterpart raises basic_exeption. Byte blocks cross as Basic_binary,
 * whose element and property access is here too.
 */
#include "platform/kernel/basic/basic_variant.h"

#include <cmath>
#include <limits>

#include "platform/kernel/basic/basic_exeption.h"

namespace {

// Basic counts a span in days, the variant in whole minutes: 0.0625 days * 1440 = 90 minutes.
constexpr double minutes_per_day = 1440.0;

}  // namespace

// Zero-based. An index at or past the end gives Empty, not an error.
basic_value Basic_binary::element(std::size_t index) const {
  return index < m_bytes.size() ? basic_value::from_int(m_bytes.data()[index]) : basic_value();
}

bool Basic_binary::get_property(std::string_view name, basic_value& out) {
  if (!basic_names_equal(name, "Count") && !basic_names_equal(name, "Length")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(m_bytes.size()));
  return true;
}

variant basic_to_variant(const basic_value& value) {
  switch (value.kind()) {
    // A default-made variant has no memory and would read back as Null, so Empty needs its type
    // code set explicitly.
    case value_kind::empty: {
      variant v;
      v.Reset(variant::type_word(variant::vt_empty));
      return v;
    }
    case value_kind::null:
      return {};
    case value_kind::boolean:
      return variant(value.raw_int() != 0);
    case value_kind::integer: {
      const std::int64_t i = value.raw_int();
      // 2147483647 still leaves as an integer, 2147483648 as a double, which comes back as a
      // Number and is exact only up to 2^53.
      if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
        return variant(static_cast<int>(i));
      return variant(static_cast<double>(i));
    }
    case value_kind::number:
      return variant(value.raw_double());
    case value_kind::currency:
      return variant::from_number(vq_number(value.raw_double()), variant::vt_number_22);
    case value_kind::string:
      return variant(vq_string(value.raw_string()));
    case value_kind::date: {
      vq_date d;
      if (!vq_date_from_serial(value.raw_double(), d))
        throw basic_exeption(basic_error::overflow,
                             "Overflow: the date " + value.to_string() + " is outside the years 1900 to 5983");
      return variant(d);
    }
    case value_kind::span: {
      const double minutes = std::round(value.raw_double() * minutes_per_day);
      // The range is tested before the cast because converting an out-of-range double to an
      // integer is undefined. NaN passes both comparisons, so isfinite has to catch it.
      if (!std::isfinite(minutes) || minutes < std::numeric_limits<std::int32_t>::min() ||
          minutes > std::numeric_limits<std::int32_t>::max())
        throw basic_exeption(basic_error::overflow, "Overflow: the time span is too long");
      return variant(date_time_span(static_cast<long>(minutes)));
    }
    case value_kind::object: {
      const basic_object_ref& o = value.object();
      if (!o) return variant::item(nullptr);
      // The bytes go out without their Basic object: reading the variant back makes a new
      // Basic_binary.
      if (auto* bin = dynamic_cast<const Basic_binary*>(o.get())) return variant(bin->bytes());
      if (h_target* t = o->platform_target()) return variant::item(t);
      throw basic_exeption(basic_error::type_mismatch,
                           "Type mismatch: " + std::string(o->basic_type_name()) + " cannot leave Basic as a value");
    }
  }
  return {};
}

basic_value basic_from_variant(const variant& value, Basic_object_binder* binder) {
  // Tested before the type code, so a null-flagged integer reads as Null and not as its payload.
  if (!value.HasMemory() || value.IsFlagOn(variant::null_flag)) return basic_value::null();
  const unsigned code = value.GetTypeCode();
  switch (code) {
    case variant::vt_empty:
      return {};
    case variant::vt_null:
      return basic_value::null();
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
      return basic_value::from_int(value.GetLongPayload());
    case variant::vt_long_ref:
      return basic_value::from_int(value.to_long());
    case variant::vt_bool:
      return basic_value::from_bool(value.GetLongPayload() != 0);
    case variant::vt_item: {
      h_target* t = value.GetItem();
      if (!t) return basic_value::nothing();
      // The binder gets the first try. Without one, or when it returns null, the target is wrapped
      // in a new Basic_target_object, so reading the same item twice gives two wrappers.
      if (binder)
        if (basic_object_ref o = binder->bind(*t)) return basic_value::from_object(std::move(o));
      return basic_value::from_object(std::make_shared<Basic_target_object>(*t));
    }
    case variant::vt_string: {
      const vq_string* s = value.GetString();
      // A missing string becomes "", while a missing number or date becomes Null.
      return basic_value::from_string(s ? s->str() : std::string());
    }
    case variant::vt_number:
    case variant::vt_number_22: {
      const vq_number* n = value.GetNumber();
      if (!n) return basic_value::null();
      // Both codes carry the same vq_number; only the code tells Currency from Number.
      return code == variant::vt_number ? basic_value::from_number(n->GetDouble())
                                        : basic_value::from_currency(n->GetDouble());
    }
    case variant::vt_date: {
      const vq_date* d = value.GetDate();
      if (!d || d->IsNull()) return basic_value::null();
      return basic_value::from_date(vq_date_to_serial(*d));
    }
    case variant::vt_memory: {
      const vq_memory* m = value.GetMemory();
      return basic_value::from_object(std::make_shared<Basic_binary>(m ? *m : vq_memory()));
    }
    case variant::vt_span: {
      const date_time_span* s = value.GetSpan();
      return basic_value::from_span(s ? static_cast<double>(s->GetTotalMinutes()) / minutes_per_day : 0.0);
    }
    default:
      throw basic_exeption(basic_error::type_mismatch,
                           "Type mismatch: a value of type code " + std::to_string(code) + " has no Basic form");
  }
}
