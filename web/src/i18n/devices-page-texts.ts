/** Texts of the devices page, its panels and mobile sync, in the six languages. */
import { devicesPageEn } from './devices-page-texts.en';
import { devicesPageJa } from './devices-page-texts.ja';
import { devicesPagePt } from './devices-page-texts.pt';
import { devicesPageRu } from './devices-page-texts.ru';
import { devicesPageZh } from './devices-page-texts.zh';
import { devicesPageZhTW } from './devices-page-texts.zh-TW';

export const devicesPageTexts = {
  en: devicesPageEn,
  zh: devicesPageZh,
  zhTW: devicesPageZhTW,
  ja: devicesPageJa,
  ru: devicesPageRu,
  pt: devicesPagePt,
};
