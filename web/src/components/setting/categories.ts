import {
  Info,
  Keyboard,
  Palette,
  PanelTop,
  Network,
  RefreshCw,
  Settings2,
  ShieldCheck,
  HardDrive,
  type LucideIcon,
} from 'lucide-react';

export type SettingsCategoryId =
  | 'general'
  | 'appearance'
  | 'shortcuts'
  | 'quickPanel'
  | 'sync'
  | 'security'
  | 'network'
  | 'storage'
  | 'about';

export interface SettingsCategory {
  id: SettingsCategoryId;
  icon: LucideIcon;
}

/** In sidebar order. Titles are settings.categories.<id>, descriptions settings.pageDescriptions.<id>. */
export const SETTINGS_CATEGORIES: readonly SettingsCategory[] = [
  { id: 'general', icon: Settings2 },
  { id: 'appearance', icon: Palette },
  { id: 'shortcuts', icon: Keyboard },
  { id: 'quickPanel', icon: PanelTop },
  { id: 'sync', icon: RefreshCw },
  { id: 'security', icon: ShieldCheck },
  { id: 'network', icon: Network },
  { id: 'storage', icon: HardDrive },
  { id: 'about', icon: Info },
];
