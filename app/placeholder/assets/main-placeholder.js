document.title = "Morvessa";
