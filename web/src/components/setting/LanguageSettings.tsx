import { useTranslation } from 'react-i18next';
import { Select } from '@/components/ui/select';
import { useSetting } from '@/contexts/SettingContext';
import { getInitialLanguage, isSupportedLanguage, SUPPORTED_LANGUAGES, type SupportedLanguage } from '@/i18n';
import { SettingRow } from './SettingRow';
import { useOptimisticSetting } from './useOptimisticSetting';

/** The pages' language; the store applies it to the window and the tray once it is saved. */
export function LanguageSettings() {
  const { t } = useTranslation();
  const { setting, updateGeneralSetting } = useSetting();
  const stored = setting?.general?.language;
  const saved: SupportedLanguage = isSupportedLanguage(stored) ? stored : getInitialLanguage();
  const [language, setLanguage] = useOptimisticSetting<SupportedLanguage>(
    saved,
    (next) => updateGeneralSetting({ language: next }),
    { failureMessage: 'Failed to change language setting' },
  );
  return (
    <SettingRow
      label={t('settings.sections.general.language.label')}
      description={t('settings.sections.general.language.description')}
    >
      <Select
        value={language}
        onValueChange={(next) => {
          if (isSupportedLanguage(next)) setLanguage(next);
        }}
        ariaLabel={t('settings.sections.general.language.label')}
        options={SUPPORTED_LANGUAGES.map((code) => ({ value: code, label: t(`language.${code}`) }))}
        className="min-w-44"
      />
    </SettingRow>
  );
}
