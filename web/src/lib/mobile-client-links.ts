/** Where the phone clients are downloaded; settings of the build, with the product's own pages by default. */
export const MOBILE_IOS_CLIENT_URL =
  (import.meta.env.VITE_MOBILE_IOS_CLIENT_URL as string | undefined) || 'https://morvessa.app/download/ios';
export const MOBILE_ANDROID_CLIENT_URL =
  (import.meta.env.VITE_MOBILE_ANDROID_CLIENT_URL as string | undefined) ||
  'https://morvessa.app/download/android';
