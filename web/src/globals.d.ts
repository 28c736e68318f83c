declare const __ZQ_DIAGNOSTICS_DSN__: string;
declare const __ZQ_APP_VERSION__: string;
declare const __ZQ_DEV_BUILD__: boolean;
declare const __ZQ_AUTOMATION_BUILD__: boolean;

/** A language's finished texts, made at build time (vite/language-texts.ts). */
declare module 'virtual:language-texts/*' {
  const texts: { [key: string]: unknown };
  export default texts;
}
