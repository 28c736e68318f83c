import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { dropUnusedFontFaces, type Range } from './vite/font-faces';
import { languageTexts } from './vite/language-texts';

const root = import.meta.dirname;

// The Korean face is bundled for clipboard text in Hangul, which no page text uses and the Chinese
// face lacks: its Hangul slices stay, its Han ones (drawn by the Chinese face first) go.
const HANGUL: Range[] = [
  [0x1100, 0x11ff],
  [0x3130, 0x318f],
  [0xa960, 0xa97f],
  [0xac00, 0xd7ff],
];

export default defineConfig(({ mode }) => ({
  plugins: [
    react(),
    tailwindcss(),
    dropUnusedFontFaces([resolve(root, 'src')], new Map([['Noto Sans KR Variable', HANGUL]])),
    languageTexts(resolve(root, 'src')),
  ],
  resolve: {
    alias: [
      { find: '@', replacement: resolve(root, 'src') },
      // Page code always runs the browser build of the logger, in tests too.
      { find: /^pino$/, replacement: 'pino/browser.js' },
    ],
  },
  define: {
    // Build-time settings of error reporting; empty endpoint means reporting is off entirely.
    __ZQ_DIAGNOSTICS_DSN__: JSON.stringify(process.env.ZQ_DIAGNOSTICS_DSN ?? ''),
    __ZQ_APP_VERSION__: JSON.stringify(process.env.npm_package_version ?? '0.0.0'),
    __ZQ_DEV_BUILD__: JSON.stringify(mode === 'development'),
    __ZQ_AUTOMATION_BUILD__: JSON.stringify(process.env.ZQ_AUTOMATION_BUILD === '1'),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The pages are embedded in the executable: no source maps ride along.
    sourcemap: false,
    assetsDir: 'assets',
    rollupOptions: {
      input: {
        main: resolve(root, 'index.html'),
        'quick-panel': resolve(root, 'quick-panel.html'),
        updater: resolve(root, 'updater.html'),
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}', 'vite/**/*.test.ts'],
    restoreMocks: true,
    // Above the waits' bound (src/test/setup.ts), so that a wait that ends a test says which
    // condition it was waiting for.
    testTimeout: 15_000,
  },
}));
