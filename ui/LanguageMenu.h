#pragma once
// The "语言 / Language" menu's entries: 简体中文, 繁體中文 and English, one of
// them ticked. The menu's title and entries are the same in every language, each
// named in itself, so an operator who cannot read the current one still finds
// the way back. A choice takes effect at once and is kept for the next start.

class LanguageSwitcher;
class QMenu;

enum class Language;

void AddLanguageChoices(QMenu* menu, LanguageSwitcher& switcher);

// Switches and keeps the choice in the settings store.
void ChooseLanguage(LanguageSwitcher& switcher, Language language);
