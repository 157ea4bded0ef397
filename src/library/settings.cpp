/*
 * Reads and writes settings through a storage that may return a value in another type than it was
 * given. Typed reads convert the stored value afresh on each call, so nothing here caches it. A
 * write or removal first looks at what is stored, then alters the storage, and only then emits the
 * signal, so a directly connected slot that reads the key finds the new state.
 */
#include "library/settings.h"

#include <QMetaType>

namespace kadrill {
namespace {

// An invalid value, a list or a map falls to the default and is no scalar.
bool isScalar(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return true;
    default:
      return false;
  }
}

// Whether writing `next` over `stored` changes what a reader sees. An INI file hands scalars back
// as text, so a scalar equals its text form; a Boolean also equals any text that reads as it.
bool sameValue(const QVariant& stored, const QVariant& next) {
  if (stored.isValid() != next.isValid()) return false;
  if (!stored.isValid()) return true;
  if (stored.typeId() == next.typeId()) return stored == next;
  // Tested before the text comparison, which would call true and "YES" different. If either side
  // does not read as a Boolean, as with true over "maybe", the two differ.
  if (next.typeId() == QMetaType::Bool || stored.typeId() == QMetaType::Bool) {
    auto a = Settings::booleanFrom(stored);
    auto b = Settings::booleanFrom(next);
    return a && b && *a == *b;
  }
  // The number 12 over a stored "12" is no change.
  if (isScalar(stored) && isScalar(next)) return stored.toString() == next.toString();
  return false;
}

}  // namespace

QSettingsStorage::QSettingsStorage() : settings_() {}
QSettingsStorage::QSettingsStorage(const QString& iniFile) : settings_(iniFile, QSettings::IniFormat) {}
QVariant QSettingsStorage::value(const QString& key) const { return settings_.value(key); }
void QSettingsStorage::setValue(const QString& key, const QVariant& value) { settings_.setValue(key, value); }
void QSettingsStorage::remove(const QString& key) { settings_.remove(key); }
void QSettingsStorage::sync() { settings_.sync(); }

// QVariantMap gives an invalid QVariant for a missing key, as the interface requires.
QVariant MemorySettingsStorage::value(const QString& key) const { return values_.value(key); }
void MemorySettingsStorage::setValue(const QString& key, const QVariant& value) { values_.insert(key, value); }
void MemorySettingsStorage::remove(const QString& key) { values_.remove(key); }

// Takes ownership of the storage, which must not be null: it is used without a test.
Settings::Settings(std::unique_ptr<SettingsStorage> storage, QObject* parent) : QObject(parent), storage_(std::move(storage)) {}
Settings::~Settings() = default;

QVariant Settings::value(const QString& key) const { return storage_->value(key); }

std::optional<bool> Settings::booleanFrom(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (number == 0) return false;
      if (number == 1) return true;
      return std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      const QString text = value.toString();
      // The whole text must match; nothing is trimmed, so " true" is no Boolean.
      for (const char* word : {"true", "1", "YES"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
      for (const char* word : {"false", "0", "NO"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return false;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> Settings::boolValue(const QString& key) const { return booleanFrom(value(key)); }

std::optional<QString> Settings::stringValue(const QString& key) const {
  const QVariant stored = value(key);
  // Numbers and Booleans pass as well: a stored 12 reads as "12".
  if (!stored.isValid() || !isScalar(stored)) return std::nullopt;
  return stored.toString();
}

void Settings::setValue(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    remove(key);
    return;
  }
  // Compared before the write, which would otherwise be compared with itself. The write happens
  // even without a change, so true silently replaces a stored "YES".
  const bool changing = !sameValue(storage_->value(key), value);
  storage_->setValue(key, value);
  if (changing) emit changed(key);
}

void Settings::remove(const QString& key) {
  const bool present = storage_->value(key).isValid();
  storage_->remove(key);
  if (present) emit changed(key);
}

}  // namespace kadrill

#include "moc_settings.cpp"
