import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  // Generated bindings are regenerated from the shell's descriptions, never edited here.
  { ignores: ['dist', 'node_modules', 'e2e/artifacts', 'src/**/*.generated.ts'] },
  {
    files: ['src/**/*.{ts,tsx}', 'vite/**/*.ts', 'vite.config.ts'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      // Native calls go through the traced client in ipc.ts and the generated bindings; the raw
      // bridge would skip tracing, breadcrumbs, redaction and error reporting.
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/lib/bridge', '**/lib/bridge-events', './bridge', './bridge-events'],
              message: 'Reach the shell through @/lib/ipc (commands, listen, currentWindow, openUrl).',
            },
          ],
        },
      ],
    },
  },
  {
    // The bridge's own modules, the command client over it and the page-services factory.
    files: [
      'src/lib/bridge.ts',
      'src/lib/bridge-events.ts',
      'src/lib/bridge.test.ts',
      'src/lib/ipc.ts',
      'src/services/page-services.ts',
    ],
    rules: { 'no-restricted-imports': 'off' },
  },
  {
    files: ['e2e/**/*.{js,mjs,ts}'],
    extends: [js.configs.recommended],
    languageOptions: { globals: globals.node },
  },
);
