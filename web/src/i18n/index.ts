import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';
import enUS from './locales/en-US';
import jaJP from './locales/ja-JP';
import ptBR from './locales/pt-BR';
import ruRU from './locales/ru-RU';
import zhCN from './locales/zh-CN';
import zhTW from './locales/zh-TW';
import { FALLBACK_LANGUAGE, getInitialLanguage, persistLanguage } from './languages';

export * from './languages';

// The Traditional Chinese interface shows the Simplified Chinese start-up and upgrade texts.
const resources = {
  'zh-CN': { translation: zhCN },
  'zh-TW': { translation: { ...zhTW, upgradeProgress: zhCN.upgradeProgress } },
  'en-US': { translation: enUS },
  'ja-JP': { translation: jaJP },
  'ru-RU': { translation: ruRU },
  'pt-BR': { translation: ptBR },
};

const initialLanguage = getInitialLanguage();

void i18n.use(initReactI18next).init({
  resources,
  lng: initialLanguage,
  fallbackLng: FALLBACK_LANGUAGE,
  interpolation: { escapeValue: false },
  returnNull: false,
  initAsync: false,
});

persistLanguage(initialLanguage);

export default i18n;
