/**
 * The product's outside addresses the pages open or fetch. Each is a build setting (a `VITE_…`
 * variable at `vite build`), so a fork or a staging build points elsewhere without a code change.
 */

function setting(value: unknown, fallback: string): string {
  return typeof value === 'string' && value.trim().length > 0 ? value.trim() : fallback;
}

const env = import.meta.env;

/** The product's web site, without a trailing slash. */
export const PRODUCT_SITE_URL = setting(env.VITE_PRODUCT_SITE_URL, 'https://morvessa.app').replace(
  /\/+$/,
  '',
);

export const PRODUCT_LINKS = {
  /** Where new versions are downloaded by hand (portable copies, system packages). */
  download: setting(env.VITE_DOWNLOAD_PAGE_URL, `${PRODUCT_SITE_URL}/download`),
  /** The public sponsors feed of the About section. */
  sponsorsFeed: setting(env.VITE_SPONSORS_FEED_URL, `${PRODUCT_SITE_URL}/sponsors.json`),
  sponsorship: setting(env.VITE_SPONSORSHIP_URL, `${PRODUCT_SITE_URL}/sponsor`),
  repository: setting(env.VITE_REPOSITORY_URL, 'https://github.com/morvessa/morvessa'),
  privacyPolicy: setting(env.VITE_PRIVACY_POLICY_URL, `${PRODUCT_SITE_URL}/privacy`),
  termsOfService: setting(env.VITE_TERMS_URL, `${PRODUCT_SITE_URL}/terms`),
  maintainers: setting(env.VITE_MAINTAINERS_URL, `${PRODUCT_SITE_URL}/about`),
} as const;
