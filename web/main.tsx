import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import RootLayout from './app/_layout.tsx';
import IndexScreen from './app/index.tsx';

const container = document.getElementById('root');
if (!container) throw new Error('page shell has no #root');

createRoot(container).render(
  <StrictMode>
    <RootLayout>
      <IndexScreen />
    </RootLayout>
  </StrictMode>,
);
