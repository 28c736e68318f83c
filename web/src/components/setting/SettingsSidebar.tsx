import { ArrowLeft } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import { SETTINGS_CATEGORIES, type SettingsCategoryId } from './categories';

export function SettingsSidebar({
  active,
  onChange,
  onBack,
  flat,
}: {
  active: SettingsCategoryId;
  onChange: (id: SettingsCategoryId) => void;
  onBack: () => void;
  flat: boolean;
}) {
  const { t } = useTranslation();
  return (
    <nav
      className={cn('flex w-[12rem] shrink-0 flex-col gap-1 p-3', flat && 'border-foreground/10 border-r')}
      aria-label={t('settings.title')}
    >
      <ul className="flex flex-col gap-0.5">
        {SETTINGS_CATEGORIES.map(({ id, icon: Icon }) => (
          <li key={id}>
            <button
              type="button"
              aria-current={id === active ? 'page' : undefined}
              onClick={() => onChange(id)}
              className={cn(
                'text-ui-body flex w-full items-center gap-2 rounded-lg px-2.5 py-1.5 text-left transition-colors',
                id === active ? 'bg-foreground/8 font-medium' : 'text-muted-foreground hover:bg-foreground/5',
              )}
            >
              <Icon className="size-4 shrink-0" aria-hidden />
              {t(`settings.categories.${id}`)}
            </button>
          </li>
        ))}
      </ul>
      <button
        type="button"
        onClick={onBack}
        className="text-ui-body text-muted-foreground hover:bg-foreground/5 mt-auto flex items-center gap-2 rounded-lg px-2.5 py-1.5"
      >
        <ArrowLeft className="size-4" aria-hidden />
        {t('nav.back')}
      </button>
    </nav>
  );
}

export function SettingsPageHeader({ category }: { category: SettingsCategoryId }) {
  const { t } = useTranslation();
  return (
    <header className="flex flex-col gap-1">
      <h1 className="text-ui-title font-semibold">{t(`settings.categories.${category}`)}</h1>
      <p className="text-ui-body text-muted-foreground">{t(`settings.pageDescriptions.${category}`)}</p>
    </header>
  );
}
